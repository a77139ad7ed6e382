// The grid of the Palette dialog: 16 x 16 cells of 11 pixels with a gap of 1,
// starting 14 pixels from the dialog's corner. Entry i is in column i mod 16
// and row i / 16. A point on the gap right of or below a cell belongs to that
// cell, so the grid ends at the gap right of column 15 (x = 205).
#pragma once

#include <optional>

#include "platform/wintypes.h"

namespace imaging {

struct PaletteGrid {
  static constexpr int kLeft = 14;
  static constexpr int kTop = 14;
  static constexpr int kCell = 11;
  static constexpr int kSpacing = 1;
  static constexpr int kColumns = 16;
  static constexpr int kRows = 16;

  // The cell of entry i: right and bottom are the first pixels past it.
  static RECT CellRect(int index);
  // The entry under a client point; none outside the grid or past the
  // number of colours.
  static std::optional<int> HitTest(int x, int y, int num_colours);
  // The right and bottom of the whole grid, gaps included.
  static int Right() { return kLeft + kColumns * (kCell + kSpacing); }
  static int Bottom() { return kTop + kRows * (kCell + kSpacing); }
};

}  // namespace imaging
