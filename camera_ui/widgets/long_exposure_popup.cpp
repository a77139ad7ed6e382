/*
 * Lets the user prepare a new exposure before the camera gets it: the first press of the button
 * sets setting_, the second sends the chosen step to the frame and clears it. The slider and the
 * time control take input only with AE off and setting_ on, the button whenever AE is off. A click
 * on the AE check drops a value still in preparation.
 */
#include "camera_ui/widgets/long_exposure_popup.h"

#include <QPushButton>

#include "camera_ui/core/camera_messages.h"
#include "camera_ui/core/exposure_steps.h"
#include "camera_ui/widgets/exposure_time_ctrl.h"
#include "ui/controls/dialog_controls.h"
#include "ui/controls/image_slider_ctrl.h"
#include "ui/resources/string_table.h"

using namespace camera_ui;

namespace {

constexpr UINT kStrSet = 61447;
constexpr UINT kStrUpdate = 61448;

}  // namespace

CLongExposurePopup::CLongExposurePopup(QWidget* frame_widget, HWND frame, CameraParam& param,
                                       CameraCalls& calls)
    : CExposurePopupBase(frame_widget, frame, param, calls),
      setting_button_(new QPushButton(ui::res::LoadString(kStrSet), this)) {
  ui::SetDlgCtrlID(*setting_button_, kSettingId);
  // Enter never fires it: the pop-up ignores Enter.
  setting_button_->setAutoDefault(false);
  setting_button_->setGeometry(5, 35, 75, 22);
  connect(setting_button_, &QPushButton::clicked, this, [this] { OnSetting(); });
  InitControls({QRect(90, 5, 140, 35), QPoint(95, 40), QRect(2, 8, 12, 14), QPoint(15, 8)});
}

void CLongExposurePopup::SetAeState(BOOL on) {
  ae_ = on;
  setting_button_->setEnabled(!on);
  EnableTimeAndSlider(!on && setting_);
  // Comes after ae_ is stored, since it carries the members to the controls; UpdateData(TRUE) goes
  // the other way.
  UpdateData(FALSE);
}

void CLongExposurePopup::SetExposure(int value) {
  slider_->SetPos(value);
  // Taken from the slider rather than from value, so the time matches the position the slider
  // accepted.
  time_ctrl_->SetTimeMs(static_cast<unsigned>(ExposureStepToMs(slider_->GetPos())));
  time_ctrl_->SelectPart(3);
}

void CLongExposurePopup::OnAeClicked() {
  // Must come first: it brings the check's new state into ae_, which decides below whether the
  // button takes input.
  UpdateData(TRUE);
  setting_ = false;
  setting_button_->setText(ui::res::LoadString(kStrSet));
  EnableTimeAndSlider(false);
  setting_button_->setEnabled(!ae_);
  slider_->SetPos(FollowAeCheck());
  time_ctrl_->SetTimeMs(static_cast<unsigned>(ExposureStepToMs(slider_->GetPos())));
  time_ctrl_->SelectPart(3);
}

void CLongExposurePopup::ShowStepOfTime() {
  slider_->SetPos(ExposureMsToStep(static_cast<unsigned>(time_ctrl_->GetTimeMs())));
}

void CLongExposurePopup::OnSetting() {
  if (!setting_) {
    setting_ = true;
    setting_button_->setText(ui::res::LoadString(kStrUpdate));
    EnableTimeAndSlider(!ae_);
    // Puts the slider on the step of the time already shown, so both controls start from one
    // value.
    ShowStepOfTime();
    return;
  }
  // The typed or spun time becomes the first step that is at least as long.
  ShowStepOfTime();
  SendMessage(frame_, WM_SET_EXPOSURE, static_cast<WPARAM>(slider_->GetPos()), 0);
  setting_ = false;
  EnableTimeAndSlider(false);
  setting_button_->setText(ui::res::LoadString(kStrSet));
}

void CLongExposurePopup::OnSliderMoved(int position) {
  // Shown only: the camera keeps its exposure until "Update".
  time_ctrl_->SetTimeMs(static_cast<unsigned>(ExposureStepToMs(position)));
  time_ctrl_->SelectPart(3);
}

LRESULT CLongExposurePopup::OnTimeChange(WPARAM, LPARAM) {
  // A changed time has no effect by itself; OnSetting reads it from the control at the next press.
  return 0;
}
