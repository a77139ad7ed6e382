// Threshold: the level from a slider, with the picture cut to black and white
// at that level beside the original. It opens on the level the command
// starts it with (the picture's mean grey level).
#pragma once

#include "imaging/dialogs/preview_dialog.h"

class CThresholdDlg : public imaging::PreviewDialog {
 public:
  explicit CThresholdDlg(QWidget* parent = nullptr);

  BYTE level = 128;

 protected:
  void OnInitDialog() override;
  void Apply(CxImage& picture) override;
  void OnSlider(int id, int position) override;
};
