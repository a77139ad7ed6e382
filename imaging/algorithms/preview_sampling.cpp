/*
 * Averages blocks of source pixels into a 24-bit window. The source span of each window column is
 * worked out once, up front. Each window row then takes its own span of source rows, fetches their
 * colours as blue, green, red bytes and adds them to 64-bit sums kept per window column. After the
 * span's last source row the sums are divided by the block's pixel count and written out.
 */
#include "imaging/algorithms/preview_sampling.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace imaging {
namespace {

// The source span [first, end) under reduced position i: at least one pixel.
struct Span {
  long first;
  long end;
};

// Neighbouring spans share the same formula for their common edge, so shrinking leaves no gap or
// overlap: 10 pixels to 3 give [0, 3), [3, 6) and [6, 10). Enlarging would make some spans empty,
// so these are widened to one pixel: 2 to 4 reads 0, 0, 1, 1. The product needs 64 bits, as it can
// exceed a 32-bit long.
Span SpanOf(long i, long reduced_size, long source_size) {
  const auto at = [&](long k) {
    return static_cast<long>(static_cast<long long>(k) * source_size / reduced_size);
  };
  const long first = std::min(at(i), source_size - 1);
  return {first, std::max(first + 1, at(i + 1))};
}

// One source row's columns first .. end - 1 as blue, green, red bytes: the
// row itself for 24 bits, else through the palette into `scratch`.
class ColourRows {
 public:
  explicit ColourRows(const CxImage& source) : source_(source) {
    for (DWORD i = 0; i < source.GetNumColors() && i < 256; ++i)
      palette_[i] = source.GetPaletteColor(static_cast<BYTE>(i));
  }

  // The result points at column first, not column 0, in both cases. When it is scratch, which must
  // hold (end - first) * 3 bytes, the next call overwrites it.
  const BYTE* Row(long y, long first, long end, std::vector<BYTE>& scratch) const {
    const BYTE* bits = source_.GetBits(static_cast<DWORD>(y));
    const DWORD bpp = source_.GetBpp();
    if (bpp == 24)
      return bits + first * 3;
    for (long x = first; x < end; ++x) {
      BYTE index;
      // Packed pixels start at the high bits: with 1 bit, column 10 is in byte 1, shifted right by
      // 5; with 4 bits, even columns are the high half.
      if (bpp == 8)
        index = bits[x];
      else if (bpp == 4)
        index = static_cast<BYTE>((x & 1) != 0 ? bits[x >> 1] & 0x0F : bits[x >> 1] >> 4);
      else
        index = static_cast<BYTE>((bits[x >> 3] >> (7 - (x & 7))) & 1);
      const RGBQUAD& c = palette_[index];
      BYTE* p = &scratch[static_cast<std::size_t>(x - first) * 3];
      p[0] = c.rgbBlue;
      p[1] = c.rgbGreen;
      p[2] = c.rgbRed;
    }
    return scratch.data();
  }

 private:
  const CxImage& source_;
  RGBQUAD palette_[256] = {};  // entries beyond the palette are black
};

// Adding half the count rounds to nearest: a sum of 7 over 2 pixels gives 4. The count is never 0,
// since each span holds at least one pixel.
BYTE Mean(std::uint64_t sum, std::uint64_t count) {
  return static_cast<BYTE>((sum + count / 2) / count);
}

}  // namespace

CxImage ReducedWindow(const CxImage& source, long reduced_width, long reduced_height, long left,
                      long bottom, long width, long height) {
  CxImage window;
  if (!source.IsValid() || reduced_width <= 0 || reduced_height <= 0 || width <= 0 || height <= 0 ||
      left < 0 || bottom < 0 || left + width > reduced_width || bottom + height > reduced_height) {
    return window;
  }
  if (!window.Create(static_cast<DWORD>(width), static_cast<DWORD>(height), 24))
    return window;
  // If the alpha plane cannot be created, the window is still returned, with colours only.
  const bool alpha = source.AlphaIsValid() && window.AlphaCreate();
  if (alpha)
    window.AlphaSetMax(source.AlphaGetMax());
  const long source_width = static_cast<long>(source.GetWidth());
  const long source_height = static_cast<long>(source.GetHeight());
  std::vector<Span> columns(static_cast<std::size_t>(width));
  for (long x = 0; x < width; ++x)
    columns[static_cast<std::size_t>(x)] = SpanOf(left + x, reduced_width, source_width);
  // Only the source columns under the window are read.
  const long first_column = columns.front().first;
  const long end_column = columns.back().end;
  std::vector<BYTE> scratch(static_cast<std::size_t>(end_column - first_column) * 3);
  const ColourRows colours_of(source);
  const std::size_t sums_per_row = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint64_t> sums(sums_per_row);
  for (long y = 0; y < height; ++y) {
    const Span rows = SpanOf(bottom + y, reduced_height, source_height);
    std::fill(sums.begin(), sums.end(), 0);
    for (long sy = rows.first; sy < rows.end; ++sy) {
      const BYTE* colours = colours_of.Row(sy, first_column, end_column, scratch);
      const BYTE* alphas = alpha ? source.AlphaGetPointer(0, sy) : nullptr;
      for (long x = 0; x < width; ++x) {
        const Span span = columns[static_cast<std::size_t>(x)];
        // One row's share of a block fits 32 bits up to about 16.8 million columns of 255; only
        // the totals over rows need 64.
        std::uint32_t b = 0, g = 0, r = 0, a = 0;
        for (long sx = span.first; sx < span.end; ++sx) {
          const BYTE* p = colours + (sx - first_column) * 3;
          b += p[0];
          g += p[1];
          r += p[2];
        }
        if (alphas != nullptr) {
          for (long sx = span.first; sx < span.end; ++sx)
            a += alphas[sx];
        }
        std::uint64_t* s = &sums[static_cast<std::size_t>(x) * 4];
        s[0] += b;
        s[1] += g;
        s[2] += r;
        s[3] += a;
      }
    }
    BYTE* out = window.GetBits(static_cast<DWORD>(y));
    for (long x = 0; x < width; ++x) {
      const Span span = columns[static_cast<std::size_t>(x)];
      const auto count = static_cast<std::uint64_t>(span.end - span.first) *
                         static_cast<std::uint64_t>(rows.end - rows.first);
      const std::uint64_t* s = &sums[static_cast<std::size_t>(x) * 4];
      out[x * 3] = Mean(s[0], count);
      out[x * 3 + 1] = Mean(s[1], count);
      out[x * 3 + 2] = Mean(s[2], count);
      if (alpha)
        window.AlphaSet(x, y, Mean(s[3], count));
    }
  }
  return window;
}

CxImage Reduced(const CxImage& source, long reduced_width, long reduced_height) {
  return ReducedWindow(source, reduced_width, reduced_height, 0, 0, reduced_width, reduced_height);
}

}  // namespace imaging
