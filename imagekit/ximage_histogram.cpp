// CxImage::Histogram: the per-level counts of a picture, row by row with one
// loop per depth. Palette pictures count their indexes and then spread each
// index's count over its palette colour's levels. Large pictures are split
// into bands of rows on the kit's small row pool, each band with its own
// counts, summed at the end.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "imagekit/row_pool.h"
#include "imagekit/ximage.h"

namespace {

// Below this many pixels the hand-over to the pool costs more than it saves.
constexpr std::uint64_t kPixelsForBands = 1u << 18;

using Table = std::array<std::uint32_t, 256>;

inline unsigned Grey(unsigned r, unsigned g, unsigned b) {
  return (r * 299 + g * 587 + b * 114) / 1000;
}

// One band's counts. Each channel has two tables, for even and odd pixels:
// neighbours in a smooth picture often share a level, and two increments of
// one counter in a row wait for each other.
struct BandCounts {
  Table red[2]{};
  Table green[2]{};
  Table blue[2]{};
  Table grey[2]{};
  Table index[2]{};
};

void CountColours(const BYTE* p, long n, BandCounts& c) {
  long i = 0;
  for (; i + 1 < n; i += 2, p += 6) {
    const unsigned b0 = p[0], g0 = p[1], r0 = p[2];
    const unsigned b1 = p[3], g1 = p[4], r1 = p[5];
    ++c.blue[0][b0];
    ++c.green[0][g0];
    ++c.red[0][r0];
    ++c.grey[0][Grey(r0, g0, b0)];
    ++c.blue[1][b1];
    ++c.green[1][g1];
    ++c.red[1][r1];
    ++c.grey[1][Grey(r1, g1, b1)];
  }
  if (i < n) {
    ++c.blue[0][p[0]];
    ++c.green[0][p[1]];
    ++c.red[0][p[2]];
    ++c.grey[0][Grey(p[2], p[1], p[0])];
  }
}

void CountBytes(const BYTE* p, long n, BandCounts& c) {
  long i = 0;
  for (; i + 1 < n; i += 2) {
    ++c.index[0][p[i]];
    ++c.index[1][p[i + 1]];
  }
  if (i < n)
    ++c.index[0][p[i]];
}

// Pixels [x0, x1) of a row of 1 or 4 bits per pixel, the first pixel in the
// high bits of each byte.
void CountPacked(const BYTE* row, long x0, long x1, unsigned bpp, BandCounts& c) {
  const unsigned per_byte = 8 / bpp;
  const unsigned mask = (1u << bpp) - 1;
  for (long x = x0; x < x1; ++x) {
    const unsigned shift = 8 - bpp * (1 + static_cast<unsigned>(x) % per_byte);
    ++c.index[0][(row[x / per_byte] >> shift) & mask];
  }
}

}  // namespace

long CxImage::Histogram(long* red, long* green, long* blue, long* gray, long colorspace) const {
  (void)colorspace;  // other colour spaces are converted by the callers' own code
  if (!IsValid()) {
    return 0;
  }
  RECT box;
  SelectionGetBox(box);
  const long width = static_cast<long>(GetWidth());
  const long left = std::max<long>(box.left, 0);
  const long right = std::min<long>(box.right, width);
  const long bottom = std::max<long>(box.bottom, 0);
  const long top = std::min<long>(box.top, static_cast<long>(GetHeight()));
  const long rows = std::max(0L, top - bottom);
  const unsigned bpp = GetBpp();

  // The pixels [x0, x1) of kit row y into the band's counts.
  auto count_span = [&](long y, long x0, long x1, BandCounts& c) {
    const BYTE* row = GetBits(static_cast<DWORD>(y));
    if (bpp == 24)
      CountColours(row + x0 * 3, x1 - x0, c);
    else if (bpp == 8)
      CountBytes(row + x0, x1 - x0, c);
    else
      CountPacked(row, x0, x1, bpp, c);
  };
  // Kit row y, in spans of selected pixels when there is a selection.
  auto count_row = [&](long y, BandCounts& c) {
    if (selection_.empty() || right <= left) {
      if (right > left)
        count_span(y, left, right, c);
      return;
    }
    const BYTE* mask = selection_.data() + static_cast<size_t>(y) * GetWidth();
    long x = left;
    while (x < right) {
      while (x < right && mask[x] == 0)
        ++x;
      const long start = x;
      while (x < right && mask[x] != 0)
        ++x;
      if (x > start)
        count_span(y, start, x, c);
    }
  };

  const std::uint64_t pixels =
      static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(std::max(0L, right - left));
  // A few bands a thread, so that the others take over from one the system
  // holds back.
  const int bands = pixels >= kPixelsForBands ? 4 * cximage_ops::RowPool::Threads() : 1;
  std::vector<BandCounts> counts(static_cast<size_t>(bands));
  cximage_ops::RowPool::Run(rows, bands, [&](int band, long first, long end) {
    for (long r = first; r < end; ++r)
      count_row(bottom + r, counts[static_cast<size_t>(band)]);
  });

  // Sums of the bands, spread over the palette's colours for palette pictures.
  std::array<std::uint64_t, 256> sum[4]{};
  for (const BandCounts& c : counts) {
    for (int v = 0; v < 256; ++v) {
      if (bpp == 24) {
        sum[0][v] += std::uint64_t{c.red[0][v]} + c.red[1][v];
        sum[1][v] += std::uint64_t{c.green[0][v]} + c.green[1][v];
        sum[2][v] += std::uint64_t{c.blue[0][v]} + c.blue[1][v];
        sum[3][v] += std::uint64_t{c.grey[0][v]} + c.grey[1][v];
      } else if (const std::uint64_t n = std::uint64_t{c.index[0][v]} + c.index[1][v]; n != 0) {
        const RGBQUAD q = GetPaletteColor(static_cast<BYTE>(v));
        sum[0][q.rgbRed] += n;
        sum[1][q.rgbGreen] += n;
        sum[2][q.rgbBlue] += n;
        sum[3][Grey(q.rgbRed, q.rgbGreen, q.rgbBlue)] += n;
      }
    }
  }
  long largest = 0;
  long* out[4] = {red, green, blue, gray};
  for (int k = 0; k < 4; ++k) {
    if (out[k] == nullptr)
      continue;
    for (int v = 0; v < 256; ++v) {
      out[k][v] = static_cast<long>(sum[k][v]);
      largest = std::max(largest, out[k][v]);
    }
  }
  return largest;
}
