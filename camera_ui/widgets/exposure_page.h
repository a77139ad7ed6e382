// The "Main" page of the camera property dialog outside long-exposure mode:
// automatic or manual exposure, the auto-exposure target, the exposure as a
// slider over milliseconds and an exposure-time control, the analog gain, and
// the white and black balance buttons. Every change reaches the bound record
// and the camera at once; exposures go through the frame (WM_SET_EXPOSURE),
// the balances through the dialog (WM_CAMERA_AUTO_WB,
// WM_BLACK_BALANCE_RESET), "Default" through the frame (WM_PARAMS_REFRESH).
//
// CLongExposurePage (long_exposure_page.h) is the same page for exposure
// steps.
#pragma once

#include "camera_ui/core/camera_param.h"
#include "camera_ui/widgets/camera_page.h"

class CExposureTimeCtrl;
class QGridLayout;
class QLineEdit;

namespace camera_ui {

class CameraCalls;

class CExposurePage : public CCameraPage {
 public:
  static constexpr UINT kTemplate = 282;
  // Control ids.
  static constexpr int kDefault = 1007;
  static constexpr int kExposureGroup = 1076;
  static constexpr int kWhiteBalanceGroup = 1077;
  static constexpr int kAutoExposure = 1023;
  static constexpr int kManualExposure = 1022;
  static constexpr int kAeTargetSlider = 1005;
  static constexpr int kDarkText = 1031;
  static constexpr int kBrightText = 1032;
  static constexpr int kExposureText = 1029;
  static constexpr int kTimeCtrl = 1021;
  static constexpr int kExposureSlider = 1002;
  static constexpr int kGainText = 1030;
  static constexpr int kGainSlider = 1009;
  static constexpr int kGainEdit = 1051;
  static constexpr int kWhiteBalance = 1047;
  static constexpr int kBlackBalance = 1093;
  static constexpr int kUpdateTime = 1118;  // the long-exposure page's

  // dialog and frame get the page's messages; the calls are the frame's.
  CExposurePage(QWidget* parent, HWND dialog, HWND frame, CameraCalls& calls);
  ~CExposurePage() override;

  // Binds the record and shows it, then reads exposure and gain back.
  virtual void SetParam(CameraParam* record);
  // Exposure and gain read from the camera into the record and the page,
  // the controls opened or closed for the auto exposure.
  virtual void RefreshFromCamera();
  // The sliders' positions into the record ("OK").
  void StoreSliderValues(CameraParam* record);

  ui::CImageSliderCtrl& AeTargetSlider() const { return *ae_target_slider_; }
  ui::CImageSliderCtrl& ExposureSlider() const { return *exposure_slider_; }
  ui::CImageSliderCtrl& GainSlider() const { return *gain_slider_; }
  CExposureTimeCtrl& TimeCtrl() const { return *time_ctrl_; }
  QLineEdit& GainEdit() const { return *gain_edit_; }

  LRESULT WindowProc(const platform::Message& message) override;

 protected:
  // Builds the template; the long page puts its "Update time" button into
  // the exposure group's grid at its row.
  struct Layout {
    QString gain_text;
    bool centred_gain = false;
    bool update_time_button = false;
  };
  CExposurePage(QWidget* parent, HWND dialog, HWND frame, CameraCalls& calls, const Layout& layout);

  void OnSliderMoved(int id, int position) override;
  virtual void OnExposureSliderMoved(int position);
  virtual void OnTimeChange();
  // The exposure maximum the time control allows.
  virtual void SetTimeLimits();
  // The time control's text for an exposure slider position.
  virtual unsigned TimeOfSliderPosition(int position) const;
  // Which controls take input for the auto-exposure state.
  virtual void EnableForAutoExposure(bool ae);
  // The exposure read from the camera as a slider value.
  virtual int ExposureValueOfMs(unsigned ms) const;

  void ShowGainText();
  void OnAutoExposure();
  void OnManualExposure();

  CameraParam* param_ = nullptr;
  CameraCalls& calls_;
  HWND dialog_;
  HWND frame_;
  ui::CImageSliderCtrl* ae_target_slider_ = nullptr;
  ui::CImageSliderCtrl* exposure_slider_ = nullptr;
  ui::CImageSliderCtrl* gain_slider_ = nullptr;
  QLineEdit* gain_edit_ = nullptr;
  CExposureTimeCtrl* time_ctrl_ = nullptr;

 private:
  LRESULT OnTimeChangeMessage(WPARAM, LPARAM);
  void OnDefault();
};

}  // namespace camera_ui
