// The exposure pop-up of long-exposure mode: the slider runs over the steps
// of the exposure table and nothing reaches the camera until the user
// confirms. "Set" opens the time control and the slider for a new value;
// "Update" applies the first step at least as long as the time shown, and
// closes them again.
#pragma once

#include "camera_ui/widgets/exposure_popup_base.h"

class QPushButton;

class CLongExposurePopup : public CExposurePopupBase {
 public:
  static constexpr UINT kTemplate = 181;
  static constexpr int kSettingId = 1119;

  CLongExposurePopup(QWidget* frame_widget, HWND frame, camera_ui::CameraParam& param,
                     camera_ui::CameraCalls& calls);

  // "Setting" takes input when AE is off; the time control and the slider
  // when, besides, a new value is being set.
  void SetAeState(BOOL on) override;
  // A step: the slider at it, the time control at its time.
  void SetExposure(int value) override;

  // The "Set" / "Update" cycle.
  void OnSetting();
  bool InSettingMode() const { return setting_; }
  QPushButton& SettingButton() const { return *setting_button_; }

 protected:
  void OnAeClicked() override;
  void OnSliderMoved(int position) override;
  LRESULT OnTimeChange(WPARAM, LPARAM) override;

 private:
  void ShowStepOfTime();

  QPushButton* setting_button_;
  bool setting_ = false;
};
