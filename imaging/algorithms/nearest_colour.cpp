/*
 * Answers a nearest-entry query in two stages. Find first looks in a table of past answers with
 * one slot per hash value, and on a miss scans the short list that Candidates keeps for the
 * colour's cell. Both the lists and the table are filled during lookups, so Find changes the
 * object and calls on one instance must not overlap. The palette is copied at construction, so
 * later changes to the caller's array don't reach the answers.
 */
#include "imaging/algorithms/nearest_colour.h"

#include <algorithm>
#include <climits>

namespace imaging {
namespace {

// Squared distances from an entry to the nearest and to the farthest point of
// the cell [lo, lo + side - 1] per channel.
struct CellDistance {
  int nearest = 0;
  int farthest = 0;
};

// For the cell range 8 to 15, a value of 20 adds 5 * 5 = 25 to nearest and 12 * 12 = 144 to
// farthest; a value of 10 lies inside and adds 0 and 25.
void AddChannel(int value, int lo, int hi, CellDistance& d) {
  const int below = value < lo ? lo - value : 0;
  const int above = value > hi ? value - hi : 0;
  const int near = std::max(below, above);
  const int far = std::max(std::abs(value - lo), std::abs(value - hi));
  d.nearest += near * near;
  d.farthest += far * far;
}

}  // namespace

NearestColour::NearestColour(const RGBQUAD* palette, DWORD count)
    : palette_(palette, palette + count),
      cells_(kCellsPerSide * kCellsPerSide * kCellsPerSide),
      cell_ready_(cells_.size(), false),
      cached_colour_(size_t{1} << kCacheBits, 0),
      cached_index_(size_t{1} << kCacheBits, 0) {}

const std::vector<BYTE>& NearestColour::Candidates(int r, int g, int b) {
  const int cr = r >> kCellBits;
  const int cg = g >> kCellBits;
  const int cb = b >> kCellBits;
  const size_t cell = static_cast<size_t>((cr * kCellsPerSide + cg) * kCellsPerSide + cb);
  if (cell_ready_[cell]) {
    return cells_[cell];
  }
  constexpr int kSide = 1 << kCellBits;
  std::vector<CellDistance> distances(palette_.size());
  int bound = INT_MAX;
  for (size_t i = 0; i < palette_.size(); ++i) {
    const RGBQUAD& e = palette_[i];
    AddChannel(e.rgbRed, cr * kSide, cr * kSide + kSide - 1, distances[i]);
    AddChannel(e.rgbGreen, cg * kSide, cg * kSide + kSide - 1, distances[i]);
    AddChannel(e.rgbBlue, cb * kSide, cb * kSide + kSide - 1, distances[i]);
    bound = std::min(bound, distances[i].farthest);
  }
  // An entry farther from the whole cell than the bound is farther than the
  // bounding entry from every colour of the cell: never an answer, nor a tie.
  std::vector<BYTE>& candidates = cells_[cell];
  // A second pass is needed because the bound is final only after every entry has been measured.
  // The entry that set it passes too, so a non-empty palette gives a non-empty list.
  for (size_t i = 0; i < palette_.size(); ++i) {
    if (distances[i].nearest <= bound) {
      candidates.push_back(static_cast<BYTE>(i));
    }
  }
  cell_ready_[cell] = true;
  return candidates;
}

BYTE NearestColour::Find(BYTE r, BYTE g, BYTE b) {
  // Bit 24 keeps black, whose other bits are all 0, distinct from an empty slot.
  const std::uint32_t colour =
      (1u << 24) | (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | b;
  const std::uint32_t slot = (colour * 2654435761u) >> (32 - kCacheBits);
  if (cached_colour_[slot] == colour) {
    return cached_index_[slot];
  }
  int best = INT_MAX;
  BYTE best_index = 0;
  for (BYTE i : Candidates(r, g, b)) {
    const RGBQUAD& e = palette_[i];
    const int d = (e.rgbRed - r) * (e.rgbRed - r) + (e.rgbGreen - g) * (e.rgbGreen - g) +
                  (e.rgbBlue - b) * (e.rgbBlue - b);
    // Strictly less, with candidates in ascending order, keeps the lowest index on a tie.
    if (d < best) {
      best = d;
      best_index = i;
    }
  }
  cached_colour_[slot] = colour;
  cached_index_[slot] = best_index;
  return best_index;
}

}  // namespace imaging
