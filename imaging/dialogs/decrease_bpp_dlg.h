// Decrease Bpp: the new depth (1, 4 or 8 bits), a standard or an optimised
// palette, error diffusion, and an optional limit on the number of colours.
#pragma once

#include "imaging/dialogs/command_dialog.h"

class CDecreaseBppDlg : public imaging::CommandDialog {
 public:
  explicit CDecreaseBppDlg(QWidget* parent = nullptr);

  int bits = 4;
  // 1 when "Optimized" was checked at OK; cleared when the dialog opens.
  int optimized = 0;
  bool error_diffusion = false;
  std::int32_t max_colours = 256;

 protected:
  void OnInitDialog() override;
  bool OnOK() override;
};
