// Combine: a new picture from channels of open documents. Three sources for
// the colour space's channels (red, green and blue; H, S, L; Y, U, V ...),
// an optional alpha source, which channel of each source to take, and the
// colour space.
#pragma once

#include <array>

#include "imaging/dialogs/command_dialog.h"

class CQvViewDoc;

class CCombineDlg : public imaging::CommandDialog {
 public:
  explicit CCombineDlg(QWidget* parent = nullptr);

  // Red, green, blue and alpha sources (alpha may be none).
  std::array<CQvViewDoc*, 4> sources{};
  // Per source: 0 grey, 1 red, 2 green, 3 blue.
  std::array<int, 4> channels{1, 2, 3, 0};
  // 0 RGB, 1 HSL, 2 YUV, 3 YIQ, 4 XYZ.
  int colour_space = 0;

 protected:
  void OnInitDialog() override;
  bool OnOK() override;
};
