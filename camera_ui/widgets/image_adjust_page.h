// The "Image Adjust" page of the camera property dialog: gamma, contrast and
// saturation as sliders with edits (-20..20), colour enhancement, monochrome,
// the two mirrors, and whether the preview applies the background
// correction. Sliders, typed numbers and checks reach the record and the
// camera at once; the correction switch waits for "OK" (StoreValues).
//
// A typed number is applied when it is a whole number in -20..20; anything
// else ("-" on the way to a negative number, "abc", "25") leaves the record
// and the camera as they are, and the edit shows the slider's value again
// when it loses the focus.
#pragma once

#include "camera_ui/core/camera_param.h"
#include "camera_ui/widgets/camera_page.h"

namespace camera_ui {

class CameraCalls;
struct PictureControl;

class CImageAdjustPage : public CCameraPage {
 public:
  static constexpr UINT kTemplate = 182;
  static constexpr int kGroup = 1075;
  static constexpr int kGammaEdit = 1018;
  static constexpr int kGammaSlider = 1043;
  static constexpr int kContrastEdit = 1003;
  static constexpr int kContrastSlider = 1044;
  static constexpr int kSaturationEdit = 1049;
  static constexpr int kSaturationSlider = 1006;
  static constexpr int kSaturationText = 1066;
  static constexpr int kColorEnhancement = 1057;
  static constexpr int kMonochrome = 1060;
  static constexpr int kFlipGroup = 1090;
  static constexpr int kHFlip = 1058;
  static constexpr int kVFlip = 1059;
  static constexpr int kBackCorrectionGroup = 1088;
  static constexpr int kUseBackCorrection = 1089;

  CImageAdjustPage(QWidget* parent, CameraCalls& calls);

  void SetParam(CameraParam* record);
  void StoreValues(CameraParam* record);

 protected:
  void OnSliderMoved(int id, int position) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const PictureControl* PictureOfSlider(int id) const;
  const PictureControl* PictureOfEdit(int id) const;
  void OnEditChanged(const PictureControl& picture);
  void ApplyPicture(const PictureControl& picture, int position);
  void ShowSliderValue(const PictureControl& picture);
  void EnableSaturation();

  CameraCalls& calls_;
  CameraParam* param_ = nullptr;
};

}  // namespace camera_ui
