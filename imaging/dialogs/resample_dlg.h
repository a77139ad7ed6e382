// Resample: the new size as a factor of the picture's or in pixels, with or
// without the picture's aspect ratio, and the interpolation. The two ways of
// giving the size follow each other: typing a factor shows the pixels it
// gives, typing a width or height (with the aspect kept) the other side.
// Only the user's typing recomputes; the dialog's own rewrites do not, so the
// sizes cannot creep by rounding back and forth.
#pragma once

#include "imaging/dialogs/command_dialog.h"

class CResampleDlg : public imaging::CommandDialog {
 public:
  CResampleDlg(QWidget* parent, DWORD image_width, DWORD image_height);

  // 1 "Size factor", 0 "Pixel Width x Height".
  int mode = 1;
  float factor = 2.0f;
  std::uint32_t width = 100;
  std::uint32_t height;
  // 0 nearest, 1 bilinear (corners), 2 bilinear (centres), 3 bicubic,
  // 4 bicubic 2, 5 B-spline, 6 Lanczos, 7 Hermite.
  int interpolation = 2;

  DWORD image_width;
  DWORD image_height;
  float aspect;

 protected:
  void OnInitDialog() override;
  bool OnOK() override;

 private:
  void OnWidthEdited();
  void OnHeightEdited();
  void OnFactorEdited(const QString& text);
  // Reads the fields without a word about refused texts (the user is still
  // typing); false when one is refused.
  bool ReadQuietly();
  void ChooseMode(int size_mode);
};
