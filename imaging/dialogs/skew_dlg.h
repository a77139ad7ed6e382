// Skew: a pivot, the skew in pixels along each side, and interpolation. The
// dialog shows what a skew means: the slope (skew over the picture's side)
// and its angle in degrees, updated as the skew is typed.
#pragma once

#include "imaging/dialogs/command_dialog.h"

class CSkewDlg : public imaging::CommandDialog {
 public:
  CSkewDlg(QWidget* parent, DWORD image_width, DWORD image_height);

  std::int32_t pivot_x = 0;
  std::int32_t pivot_y = 0;
  float skew_x = 5.5f;
  float skew_y = -5.0f;
  float slope_x = 0.0f;
  float slope_y = 0.0f;
  bool interpolate = true;

  DWORD image_width;
  DWORD image_height;

 protected:
  void OnInitDialog() override;
  bool OnOK() override;

 private:
  // Slopes and angles of the skew fields as typed (when they read).
  void ShowSlopes();
};
