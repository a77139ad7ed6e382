// Light/Contrast/Gamma: three sliders, lighten and contrast from -100 to 100
// and gamma from 0 to 10 in hundredths, with the picture adjusted beside the
// original.
#pragma once

#include "imaging/dialogs/preview_dialog.h"

class CLightContrastGammaDlg : public imaging::PreviewDialog {
 public:
  explicit CLightContrastGammaDlg(QWidget* parent = nullptr);

  long lighten = 0;
  long contrast = 0;
  // Gamma is position / 100.
  long gamma_position = 123;

 protected:
  void OnInitDialog() override;
  void Apply(CxImage& picture) override;
  void OnSlider(int id, int position) override;

 private:
  void ShowValues();
};
