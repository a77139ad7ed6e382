// The "Main" page in long-exposure mode: the exposure slider runs over the
// steps of ExposureStepTable and the time control shows a step's time. Both
// stay closed until "Set time" opens them; the typed or slid time is applied
// with "Update time", which sends its step to the frame and closes them
// again. The auto-exposure target stays open whenever the model has one, and
// "B.Balance" only for a model with black-balance gains.
#pragma once

#include "camera_ui/widgets/exposure_page.h"

namespace camera_ui {

class CLongExposurePage : public CExposurePage {
 public:
  static constexpr UINT kTemplate = 184;

  CLongExposurePage(QWidget* parent, HWND dialog, HWND frame, CameraCalls& calls);

  void SetParam(CameraParam* record) override;
  void RefreshFromCamera() override;
  // "Set time" / "Update time".
  void OnUpdateTime();
  bool SettingMode() const { return setting_mode_; }

 protected:
  void OnExposureSliderMoved(int position) override;
  // The time control's changes wait for "Update time".
  void OnTimeChange() override {}
  void SetTimeLimits() override;
  unsigned TimeOfSliderPosition(int position) const override;
  void EnableForAutoExposure(bool ae) override;
  int ExposureValueOfMs(unsigned ms) const override;

 private:
  bool setting_mode_ = false;
};

}  // namespace camera_ui
