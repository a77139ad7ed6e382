// Rotate: the angle in whole degrees from a slider, its field or the two
// quarter-turn buttons, with the picture turned by it beside the original.
// The interpolation, overflow and keep-size controls are there but hidden:
// the command always gets bilinear, black background and a grown picture.
#pragma once

#include "imaging/dialogs/preview_dialog.h"

class CRotateDlg : public imaging::PreviewDialog {
 public:
  explicit CRotateDlg(QWidget* parent = nullptr);

  float angle = 0.0f;  // degrees, 0 .. 360
  int interpolation = 1;
  int overflow = 1;
  bool keep_size = false;

 protected:
  void OnInitDialog() override;
  bool OnOK() override;
  void Apply(CxImage& picture) override;
  void OnSlider(int id, int position) override;

 private:
  void OnAngleEdited(const QString& text);
  // Turns the slider by a quarter, then tells the dialog as a release would.
  void Turn(int quarter_degrees);
  void ReadHiddenControls();
};
