// The palette entry nearest to a colour, with exactly the answers of
// CxImage::GetNearestIndex (squared distance of blue, green and red; the
// lowest index among equals), found faster: the entries are sorted by green
// and searched outwards from the colour's green, stopping on each side once
// the green distance alone exceeds the best distance found. Remembers its last
// answer, as the kit does, for runs of equal colours.
#pragma once

#include <array>
#include <vector>

#include "platform/wintypes.h"

namespace imaging {

class NearestColour {
 public:
  // The first `count` entries of the palette take part.
  NearestColour(const RGBQUAD* palette, DWORD count);

  BYTE Find(BYTE r, BYTE g, BYTE b);

 private:
  struct Entry {
    int green;
    int red;
    int blue;
    int index;
  };

  std::vector<Entry> sorted_;           // by green, then index
  std::array<int, 257> first_green_{};  // first position whose green >= v
  bool cached_ = false;
  BYTE cached_r_ = 0, cached_g_ = 0, cached_b_ = 0, cached_index_ = 0;
};

}  // namespace imaging
