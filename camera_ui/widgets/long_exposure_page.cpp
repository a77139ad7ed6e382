/*
 * Runs the exposure page as a two-state cycle kept in setting_mode_: one press of the button opens
 * the slider and the time control, the next turns the time shown into a step and sends that step
 * to the frame. Slider positions are step numbers, not milliseconds, and two of the overrides
 * convert between them for the base class. Auto exposure keeps the slider and the time control
 * closed in either state.
 */
#include "camera_ui/widgets/long_exposure_page.h"

#include <QPushButton>

#include "camera_ui/core/camera_messages.h"
#include "camera_ui/core/exposure_steps.h"
#include "camera_ui/widgets/exposure_time_ctrl.h"
#include "ui/controls/image_slider_ctrl.h"
#include "ui/resources/string_table.h"

namespace camera_ui {
namespace {

constexpr UINT kStrSetTime = 61449;
constexpr UINT kStrUpdateTime = 61450;

}  // namespace

CLongExposurePage::CLongExposurePage(QWidget* parent, HWND dialog, HWND frame, CameraCalls& calls)
    : CExposurePage(parent, dialog, frame, calls, Layout{QStringLiteral("Gain:"), true, true}) {
  auto* update_time = ControlAs<QPushButton>(kUpdateTime);
  update_time->setText(ui::res::LoadString(kStrSetTime));
  connect(update_time, &QPushButton::clicked, this, [this] { OnUpdateTime(); });
}

void CLongExposurePage::SetParam(CameraParam* record) {
  CExposurePage::SetParam(record);
  if (param_ != nullptr)
    EnableControl(kBlackBalance, param_->bBlackBalance != 0);
}

void CLongExposurePage::SetTimeLimits() {
  time_ctrl_->SetMaxTime(59, 59, 999);
}

unsigned CLongExposurePage::TimeOfSliderPosition(int position) const {
  return static_cast<unsigned>(ExposureStepToMs(position));
}

int CLongExposurePage::ExposureValueOfMs(unsigned ms) const {
  return ExposureMsToStep(ms);
}

// Reads param_ unchecked, so a record must have been set first. The base version runs before the
// calls here, so the states set here are the ones that last.
void CLongExposurePage::EnableForAutoExposure(bool ae) {
  CExposurePage::EnableForAutoExposure(ae);
  const CameraParam& p = *param_;
  for (int id : {kAeTargetSlider, kDarkText, kBrightText})
    EnableControl(id, p.AeTarget.bSupported != 0);
  const bool exposure = !ae && p.Exposure.bSupported && setting_mode_;
  EnableControl(kExposureSlider, exposure);
  EnableControl(kExposureText, exposure);
  time_ctrl_->EnableControl(exposure ? TRUE : FALSE);
}

void CLongExposurePage::RefreshFromCamera() {
  CExposurePage::RefreshFromCamera();
  if (param_ != nullptr)
    EnableControl(kUpdateTime, param_->Ae.nValue == 0);
}

void CLongExposurePage::OnExposureSliderMoved(int position) {
  // The record takes the step while the slider moves, but no message goes to the frame here;
  // OnUpdateTime sends it.
  param_->Exposure.nValue = position;
  time_ctrl_->SetTimeMs(TimeOfSliderPosition(position));
  time_ctrl_->SelectPart(CExposureTimeCtrl::kMillisecondPart);
}

void CLongExposurePage::OnUpdateTime() {
  auto* button = ControlAs<QPushButton>(kUpdateTime);
  if (!setting_mode_) {
    setting_mode_ = true;
    button->setText(ui::res::LoadString(kStrUpdateTime));
  } else if (param_ != nullptr) {
    // The slider is read back after the conversion, so the record and the message both carry the
    // step it really holds.
    exposure_slider_->SetPos(ExposureMsToStep(static_cast<unsigned>(time_ctrl_->GetTimeMs())));
    param_->Exposure.nValue = exposure_slider_->GetPos();
    SendMessage(frame_, WM_SET_EXPOSURE, static_cast<WPARAM>(exposure_slider_->GetPos()), 0);
    setting_mode_ = false;
    button->setText(ui::res::LoadString(kStrSetTime));
  }
  RefreshFromCamera();
}

}  // namespace camera_ui
