// The small parameter dialogs: Dither (the method), Increase Bpp (the depth),
// JPEG compression (quality and format), Opacity (the alpha level) and Repair
// (radius, iterations and colour space).
#pragma once

#include "imaging/dialogs/command_dialog.h"

class CDitherDlg : public imaging::CommandDialog {
 public:
  explicit CDitherDlg(QWidget* parent = nullptr);

  // 0 Floyd-Steinberg, 1 ordered, 2 Burkes, 3 Stucki, 4 Jarvis-Judice-Ninke,
  // 5 Sierra, 6 Stevenson-Arce, 7 Bayer 4 x 4: the checked radio's position
  // (0 when none is checked).
  int method = 0;

 protected:
  void OnInitDialog() override;
  bool OnOK() override;
};

class CIncreaseBppDlg : public imaging::CommandDialog {
 public:
  explicit CIncreaseBppDlg(QWidget* parent = nullptr);

  int bits = 24;  // 4, 8 or 24

 protected:
  void OnInitDialog() override;
  bool OnOK() override;
};

class CJpegCompressionDlg : public imaging::CommandDialog {
 public:
  explicit CJpegCompressionDlg(QWidget* parent = nullptr);

  std::int32_t quality = 50;  // 0 .. 100
  int format = 0;             // 0 JPEG, 1 JPEG 2000

 protected:
  void OnInitDialog() override;
  bool OnOK() override;
};

class COpacityDlg : public imaging::CommandDialog {
 public:
  explicit COpacityDlg(QWidget* parent = nullptr);

  BYTE level = 255;
};

class CRepairDlg : public imaging::CommandDialog {
 public:
  explicit CRepairDlg(QWidget* parent = nullptr);

  float radius = 0.25f;
  std::int32_t iterations = 2;  // 1 .. 50
  int colour_space = 0;         // 0 RGB, 1 HSL, 2 YUV, 3 YIQ, 4 XYZ

 protected:
  void OnInitDialog() override;
  bool OnOK() override;
};
