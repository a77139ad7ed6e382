#include "imaging/algorithms/nearest_colour.h"

#include <algorithm>
#include <climits>

namespace imaging {

NearestColour::NearestColour(const RGBQUAD* palette, DWORD count) {
  sorted_.reserve(count);
  for (DWORD i = 0; i < count; ++i) {
    sorted_.push_back(
        {palette[i].rgbGreen, palette[i].rgbRed, palette[i].rgbBlue, static_cast<int>(i)});
  }
  std::sort(sorted_.begin(), sorted_.end(), [](const Entry& a, const Entry& b) {
    return a.green != b.green ? a.green < b.green : a.index < b.index;
  });
  size_t pos = 0;
  for (int v = 0; v <= 256; ++v) {
    while (pos < sorted_.size() && sorted_[pos].green < v) {
      ++pos;
    }
    first_green_[static_cast<size_t>(v)] = static_cast<int>(pos);
  }
}

BYTE NearestColour::Find(BYTE r, BYTE g, BYTE b) {
  if (cached_ && r == cached_r_ && g == cached_g_ && b == cached_b_) {
    return cached_index_;
  }
  int best = INT_MAX;
  int best_index = 0;
  auto consider = [&](const Entry& e, int dg2) {
    const int dr = e.red - r;
    const int db = e.blue - b;
    const int d = dg2 + dr * dr + db * db;
    if (d < best || (d == best && e.index < best_index)) {
      best = d;
      best_index = e.index;
    }
  };
  const int n = static_cast<int>(sorted_.size());
  int up = first_green_[g];
  int down = up - 1;
  bool up_open = up < n;
  bool down_open = down >= 0;
  while (up_open || down_open) {
    if (up_open) {
      const int dg = sorted_[static_cast<size_t>(up)].green - g;
      if (dg * dg > best) {
        up_open = false;
      } else {
        consider(sorted_[static_cast<size_t>(up)], dg * dg);
        up_open = ++up < n;
      }
    }
    if (down_open) {
      const int dg = sorted_[static_cast<size_t>(down)].green - g;
      if (dg * dg > best) {
        down_open = false;
      } else {
        consider(sorted_[static_cast<size_t>(down)], dg * dg);
        down_open = --down >= 0;
      }
    }
  }
  cached_ = true;
  cached_r_ = r;
  cached_g_ = g;
  cached_b_ = b;
  cached_index_ = static_cast<BYTE>(best_index);
  return cached_index_;
}

}  // namespace imaging
