// The palette entry nearest to a colour, with exactly the answers of
// CxImage::GetNearestIndex (squared distance of blue, green and red; the
// lowest index among equals), found faster. The colour cube is cut into cells
// of 8 levels a side; each cell keeps the entries that can be nearest to some
// colour in it: those whose distance to the cell is not above the smallest
// farthest-point distance of any entry (the entry that bounds the answer for
// every colour of the cell). A colour is then compared with its cell's few
// entries only, in palette order. Cells are worked out when first asked for,
// and recent answers are remembered in a small table indexed by a hash of the
// colour.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/wintypes.h"

namespace imaging {

class NearestColour {
 public:
  // The first `count` entries of the palette take part.
  NearestColour(const RGBQUAD* palette, DWORD count);

  BYTE Find(BYTE r, BYTE g, BYTE b);

 private:
  static constexpr int kCellBits = 3;  // 8 levels a side
  static constexpr int kCellsPerSide = 256 >> kCellBits;
  static constexpr int kCacheBits = 15;

  const std::vector<BYTE>& Candidates(int r, int g, int b);

  std::vector<RGBQUAD> palette_;
  std::vector<std::vector<BYTE>> cells_;  // candidate indexes, in palette order
  std::vector<bool> cell_ready_;
  // Per slot: the colour (red << 16 | green << 8 | blue) plus 1 << 24 when
  // filled, and its answer.
  std::vector<std::uint32_t> cached_colour_;
  std::vector<BYTE> cached_index_;
};

}  // namespace imaging
