// The exposure pop-up outside long-exposure mode: the slider runs over
// milliseconds and every change of the slider or of the time is sent to the
// frame at once (the value clamped to the slider's range).
#pragma once

#include "camera_ui/widgets/exposure_popup_base.h"

class CExposurePopup : public CExposurePopupBase {
 public:
  static constexpr UINT kTemplate = 280;

  CExposurePopup(QWidget* frame_widget, HWND frame, camera_ui::CameraParam& param,
                 camera_ui::CameraCalls& calls);

  // The time control and the slider take input exactly when AE is off.
  void SetAeState(BOOL on) override;
  // The time; the slider follows it, and the frame gets the value once.
  void SetExposure(int value) override;

 protected:
  void OnAeClicked() override;
  void OnSliderMoved(int position) override;
  LRESULT OnTimeChange(WPARAM, LPARAM) override;
};
