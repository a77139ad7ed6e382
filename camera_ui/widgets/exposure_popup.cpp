/*
 * Runs the exposure pop-up in which a slider position is a time in milliseconds, with a moved
 * slider and an edited time both ending in OnTimeChange, which sends the exposure to the frame.
 */
#include "camera_ui/widgets/exposure_popup.h"

#include "camera_ui/core/camera_messages.h"
#include "camera_ui/widgets/exposure_time_ctrl.h"
#include "ui/controls/image_slider_ctrl.h"
#include "ui/framework/window_messages.h"

using namespace camera_ui;

CExposurePopup::CExposurePopup(QWidget* frame_widget, HWND frame, CameraParam& param,
                               CameraCalls& calls)
    : CExposurePopupBase(frame_widget, frame, param, calls) {
  InitControls(
      {QRect(QPoint(2, 5), QPoint(141, 39)), QPoint(5, 40), QRect(10, 58, 14, 14), QPoint(26, 58)});
}

void CExposurePopup::SetAeState(BOOL on) {
  ae_ = on;
  EnableTimeAndSlider(!on);
  // FALSE carries ae_ to the check box; OnAeClicked uses TRUE for the other direction.
  UpdateData(FALSE);
}

void CExposurePopup::SetExposure(int value) {
  time_ctrl_->SetTimeMs(static_cast<unsigned>(value));
}

void CExposurePopup::OnAeClicked() {
  // Must come first: it brings the clicked state into ae_, which the next line reads.
  UpdateData(TRUE);
  EnableTimeAndSlider(!ae_);
  slider_->SetPos(FollowAeCheck());
  // Read back from the slider, so the time shown is the position it accepted.
  time_ctrl_->SetTimeMs(static_cast<unsigned>(slider_->GetPos()));
  time_ctrl_->SelectPart(3);
}

void CExposurePopup::OnSliderMoved(int position) {
  time_ctrl_->SetTimeMs(static_cast<unsigned>(position));
  time_ctrl_->SelectPart(3);
  SendMessage(GetSafeHwnd(), ui::WM_TIMECHANGE, 0, 0);
}

LRESULT CExposurePopup::OnTimeChange(WPARAM, LPARAM) {
  // Through the slider, so a time outside the range is sent as its end.
  slider_->SetPos(time_ctrl_->GetTimeMs());
  SendMessage(frame_, WM_SET_EXPOSURE, static_cast<WPARAM>(slider_->GetPos()), 0);
  return 0;
}
