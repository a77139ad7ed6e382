/*
 * Converts palette indexes to dialog rectangles and points back to indexes, both on the same pitch
 * of 12 pixels per cell.
 */
#include "imaging/algorithms/palette_grid.h"

namespace imaging {

RECT PaletteGrid::CellRect(int index) {
  const int column = index % kColumns;
  const int row = index / kColumns;
  const LONG left = kLeft + column * (kCell + kSpacing);
  const LONG top = kTop + row * (kCell + kSpacing);
  return RECT{left, top, left + kCell, top + kCell};
}

std::optional<int> PaletteGrid::HitTest(int x, int y, int num_colours) {
  const int dx = x - kLeft;
  const int dy = y - kTop;
  // Tested before dividing, because division truncates toward zero: x = 10 gives dx = -4, and -4 /
  // 12 would pass as column 0.
  if (dx < 0 || dy < 0)
    return std::nullopt;
  const int column = dx / (kCell + kSpacing);
  const int row = dy / (kCell + kSpacing);
  if (column >= kColumns || row >= kRows)
    return std::nullopt;
  const int index = column + kColumns * row;
  if (index >= num_colours)
    return std::nullopt;
  return index;
}

}  // namespace imaging
