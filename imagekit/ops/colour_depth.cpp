// CxImage: colour depth changes: raising the depth, grey scale, threshold and
// dithering to black and white.
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "imagekit/ops/ops_common.h"

namespace {

// The weights add up to 1000, so white stays exactly 255 and the sum fits easily in 32 bits. Pure
// red gives 76.
constexpr std::uint32_t GrayOf(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return (r * 299 + g * 587 + b * 114) / 1000;
}

// Grey levels of kit row y into out (width entries).
void GrayRow(const CxImage& image, long y, BYTE* out) {
  const long w = static_cast<long>(image.GetWidth());
  const BYTE* row = image.GetBits(static_cast<DWORD>(y));
  if (image.GetBpp() == 24) {
    for (long x = 0; x < w; ++x) {
      out[x] = static_cast<BYTE>(GrayOf(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]));
    }
    return;
  }
  // For indexed pictures the grey of each palette entry is worked out once and then looked up per
  // pixel. Entries beyond the palette stay 0.
  std::array<BYTE, 256> level{};
  const RGBQUAD* pal = image.GetPalette();
  for (DWORD i = 0; i < image.GetNumColors(); ++i) {
    level[i] = static_cast<BYTE>(GrayOf(pal[i].rgbRed, pal[i].rgbGreen, pal[i].rgbBlue));
  }
  for (long x = 0; x < w; ++x) {
    out[x] = level[image.BlindGetPixelIndex(x, y)];
  }
}

// A new picture of the same size at bpp with the kit's grey ramp palette,
// alpha and selection copied, info kept.
bool CreateSameSize(CxImage& image, CxImage& out, DWORD bpp) {
  // The info is copied before Create and again after it, so whatever Create sets in it is replaced
  // by the source's values.
  out.CopyInfo(image);
  if (out.Create(image.GetWidth(), image.GetHeight(), bpp, image.GetType()) == nullptr) {
    // out is discarded by the callers on failure, so its error text has to move to the picture the
    // user holds.
    image.SetLastError(out.GetLastError());
    return false;
  }
  out.CopyInfo(image);
  if (image.AlphaIsValid()) {
    out.AlphaCopy(image);
  }
  if (image.SelectionIsValid()) {
    out.SelectionCopy(image);
  }
  return true;
}

// Index 1 is white, which is why Threshold and Dither only set bits for white pixels.
void SetBlackWhite(CxImage& out) {
  out.SetPaletteColor(0, 0, 0, 0, 0);
  out.SetPaletteColor(1, 255, 255, 255, 0);
}

}  // namespace

// Builds the deeper picture in out and swaps it in with Transfer at the end, so a cancelled or
// failed run leaves this picture's pixels alone. The other depth changes here work the same way.
bool CxImage::IncreaseBpp(DWORD nbit) {
  if (!IsValid()) {
    return false;
  }
  if (nbit != 4 && nbit != 8 && nbit != 24) {
    SetLastError("CxImage::IncreaseBpp: bits per pixel must be 4, 8 or 24");
    return false;
  }
  // A picture that is already deep enough counts as success; depth is never lowered here.
  if (nbit <= GetBpp()) {
    return true;
  }
  const long w = static_cast<long>(GetWidth());
  const long h = static_cast<long>(GetHeight());
  CxImage out;
  if (!CreateSameSize(*this, out, nbit)) {
    return false;
  }
  if (nbit <= 8) {
    // Pixel indices are carried over unchanged, so the old colours must keep their positions at
    // the start of the larger palette.
    std::vector<RGBQUAD> pal(GetPalette(), GetPalette() + GetNumColors());
    out.SetPalette(pal.data(), static_cast<DWORD>(pal.size()));
  }
  for (long y = 0; y < h; ++y) {
    if (!cximage_ops::RowStep(*this, y, h)) {
      return false;
    }
    if (nbit == 24) {
      BYTE* dst = out.GetBits(static_cast<DWORD>(y));
      for (long x = 0; x < w; ++x) {
        const RGBQUAD c = GetPaletteColor(BlindGetPixelIndex(x, y));
        dst[x * 3] = c.rgbBlue;
        dst[x * 3 + 1] = c.rgbGreen;
        dst[x * 3 + 2] = c.rgbRed;
      }
    } else {
      for (long x = 0; x < w; ++x) {
        out.BlindSetPixelIndex(x, y, BlindGetPixelIndex(x, y));
      }
    }
  }
  // This must happen before Transfer, while the old index and palette can still be read.
  if (nbit == 24 && GetTransIndex() >= 0) {
    // A 24-bit picture keeps its transparency as the colour of the old entry.
    RGBQUAD c = GetTransColor();
    c.rgbReserved = 0;
    out.SetTransColor(c);
  }
  Transfer(out);
  return true;
}

bool CxImage::GrayScale() {
  if (!IsValid()) {
    return false;
  }
  const long h = static_cast<long>(GetHeight());
  if (cximage_ops::IsGrayRamp(*this)) {
    return true;
  }
  long trans = GetTransIndex();
  // Pixels turn from palette indices into grey levels, so the transparent index must be translated
  // too: if entry 3 is pure red, the new index is 76. A true-colour picture takes its transparent
  // colour instead.
  if (trans >= 0 && GetBpp() <= 8 && static_cast<DWORD>(trans) < GetNumColors()) {
    const RGBQUAD c = GetPaletteColor(static_cast<BYTE>(trans));
    trans = static_cast<long>(GrayOf(c.rgbRed, c.rgbGreen, c.rgbBlue));
  } else if (trans >= 0) {
    const RGBQUAD c = GetTransColor();
    trans = static_cast<long>(GrayOf(c.rgbRed, c.rgbGreen, c.rgbBlue));
  }
  CxImage out;
  if (!CreateSameSize(*this, out, 8)) {
    return false;
  }
  out.SetGrayPalette();
  for (long y = 0; y < h; ++y) {
    if (!cximage_ops::RowStep(*this, y, h)) {
      return false;
    }
    // In the grey palette index and level are the same number, so the levels can be written
    // straight into the pixel row.
    GrayRow(*this, y, out.GetBits(static_cast<DWORD>(y)));
  }
  // Replaces the old index that came along with the copied info; -1, for no transparency, passes
  // through unchanged.
  out.SetTransIndex(trans);
  Transfer(out);
  return true;
}

bool CxImage::Threshold(BYTE level) {
  if (!IsValid()) {
    return false;
  }
  const long w = static_cast<long>(GetWidth());
  const long h = static_cast<long>(GetHeight());
  CxImage out;
  if (!CreateSameSize(*this, out, 1)) {
    return false;
  }
  SetBlackWhite(out);
  std::vector<BYTE> gray(static_cast<size_t>(w));
  for (long y = 0; y < h; ++y) {
    if (!cximage_ops::RowStep(*this, y, h)) {
      return false;
    }
    GrayRow(*this, y, gray.data());
    BYTE* dst = out.GetBits(static_cast<DWORD>(y));
    // The loop below only sets bits, so black pixels and the padding at the row's end must start
    // as 0.
    std::memset(dst, 0, out.GetEffWidth());
    for (long x = 0; x < w; ++x) {
      // The comparison is strict: with level 128, grey 128 turns black and 129 white, and level
      // 255 makes everything black.
      if (gray[static_cast<size_t>(x)] > level) {
        // The leftmost pixel is the highest bit: x = 10 lies in byte 1 under mask 0x20.
        dst[x >> 3] = static_cast<BYTE>(dst[x >> 3] | (0x80 >> (x & 7)));
      }
    }
  }
  // The copied index referred to the old palette and would mean black or white in the new one.
  out.SetTransIndex(-1);
  Transfer(out);
  return true;
}

namespace {

// One neighbour that receives weight / divisor of a pixel's error. Taps with dy 0 must have dx
// above 0, since pixels to the left have already been decided.
struct DiffusionTap {
  int dx;
  int dy;  // rows further down the picture
  int weight;
};

// In each kernel the weights add up to the divisor, as in 7 + 3 + 5 + 1 = 16, so the whole error
// is passed on and average brightness holds.
struct DiffusionKernel {
  std::vector<DiffusionTap> taps;
  int divisor;
};

DiffusionKernel KernelOf(long method) {
  switch (method) {
    case 2:  // Burkes
      return {{{1, 0, 8}, {2, 0, 4}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8}, {1, 1, 4}, {2, 1, 2}}, 32};
    case 3:  // Stucki
      return {{{1, 0, 8},
               {2, 0, 4},
               {-2, 1, 2},
               {-1, 1, 4},
               {0, 1, 8},
               {1, 1, 4},
               {2, 1, 2},
               {-2, 2, 1},
               {-1, 2, 2},
               {0, 2, 4},
               {1, 2, 2},
               {2, 2, 1}},
              42};
    case 4:  // Jarvis, Judice and Ninke
      return {{{1, 0, 7},
               {2, 0, 5},
               {-2, 1, 3},
               {-1, 1, 5},
               {0, 1, 7},
               {1, 1, 5},
               {2, 1, 3},
               {-2, 2, 1},
               {-1, 2, 3},
               {0, 2, 5},
               {1, 2, 3},
               {2, 2, 1}},
              48};
    case 5:  // Sierra
      return {{{1, 0, 5},
               {2, 0, 3},
               {-2, 1, 2},
               {-1, 1, 4},
               {0, 1, 5},
               {1, 1, 4},
               {2, 1, 2},
               {-1, 2, 2},
               {0, 2, 3},
               {1, 2, 2}},
              32};
    case 6:  // Stevenson and Arce
      // This kernel reaches three columns and three rows away, so Dither keeps four error rows for
      // it.
      return {{{2, 0, 32},
               {-3, 1, 12},
               {-1, 1, 26},
               {1, 1, 30},
               {3, 1, 16},
               {-2, 2, 12},
               {0, 2, 26},
               {2, 2, 12},
               {-3, 3, 5},
               {-1, 3, 12},
               {1, 3, 12},
               {3, 3, 5}},
              200};
    // Unknown method numbers end up here too; 1 and 7 are ordered dithers, which Dither handles
    // before asking for a kernel.
    default:  // Floyd and Steinberg
      return {{{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}}, 16};
  }
}

// Bayer threshold matrices (entries 0 .. n*n - 1).
constexpr std::array<BYTE, 16> kBayer4 = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
constexpr std::array<BYTE, 64> kBayer8 = {
    0,  32, 8,  40, 2,  34, 10, 42, 48, 16, 56, 24, 50, 18, 58, 26, 12, 44, 4,  36, 14, 46,
    6,  38, 60, 28, 52, 20, 62, 30, 54, 22, 3,  35, 11, 43, 1,  33, 9,  41, 51, 19, 59, 27,
    49, 17, 57, 25, 15, 47, 7,  39, 13, 45, 5,  37, 63, 31, 55, 23, 61, 29, 53, 21};

}  // namespace

// Two kinds of dithering: methods 1 and 7 compare each pixel with a repeating threshold matrix,
// and all others push the rounding error on to pixels not yet visited. The second kind depends on
// the visiting order, top to bottom and left to right.
bool CxImage::Dither(long method) {
  if (!IsValid()) {
    return false;
  }
  const long w = static_cast<long>(GetWidth());
  const long h = static_cast<long>(GetHeight());
  CxImage out;
  if (!CreateSameSize(*this, out, 1)) {
    return false;
  }
  SetBlackWhite(out);
  std::vector<BYTE> gray(static_cast<size_t>(w));
  auto set_white = [&](long x, long y) {
    BYTE* dst = out.GetBits(static_cast<DWORD>(y));
    dst[x >> 3] = static_cast<BYTE>(dst[x >> 3] | (0x80 >> (x & 7)));
  };

  if (method == 1 || method == 7) {
    const int n = method == 7 ? 4 : 8;
    const BYTE* matrix = method == 7 ? kBayer4.data() : kBayer8.data();
    for (long t = 0; t < h; ++t) {  // t: row from the top
      if (!cximage_ops::RowStep(*this, t, h)) {
        return false;
      }
      const long y = h - 1 - t;
      GrayRow(*this, y, gray.data());
      for (long x = 0; x < w; ++x) {
        // The matrix repeats every n pixels from the top left corner, which is why t rather than
        // the kit row y is used.
        const int m = matrix[(t % n) * n + (x % n)];
        // White when level >= (m + 1/2) * 256 / n^2, in integers.
        if (2 * gray[static_cast<size_t>(x)] * n * n >= (2 * m + 1) * 256) {
          set_white(x, y);
        }
      }
    }
  } else {
    const DiffusionKernel kernel = KernelOf(method);
    int depth = 0;
    int reach = 0;
    // The reach of the kernel sets how many error rows are kept and how wide they are padded.
    for (const DiffusionTap& tap : kernel.taps) {
      depth = std::max(depth, tap.dy);
      reach = std::max(reach, std::abs(tap.dx));
    }
    // Error rows: current row and the rows below it, padded by `reach`.
    const size_t stride = static_cast<size_t>(w + 2 * reach);
    std::vector<std::vector<long>> error(static_cast<size_t>(depth + 1),
                                         std::vector<long>(stride, 0));
    for (long t = 0; t < h; ++t) {
      if (!cximage_ops::RowStep(*this, t, h)) {
        return false;
      }
      const long y = h - 1 - t;
      GrayRow(*this, y, gray.data());
      std::vector<long>& current = error[0];
      for (long x = 0; x < w; ++x) {
        // Stored errors are still multiplied by their weights and are divided only here, once
        // summed. Dividing each share would lose small ones: an error of 5 at weight 1 of 16 would
        // count as 0.
        const long level =
            gray[static_cast<size_t>(x)] + current[static_cast<size_t>(x + reach)] / kernel.divisor;
        long err = level;
        if (level >= 128) {
          set_white(x, y);
          // The error is what was wanted minus what is shown: level 200 shown as 255 leaves -55 to
          // darken the neighbours, while level 100 shown as black leaves 100.
          err = level - 255;
        }
        for (const DiffusionTap& tap : kernel.taps) {
          const long nx = x + tap.dx;
          // Shares that would fall outside the left or right edge are dropped.
          if (nx < 0 || nx >= w) {
            continue;
          }
          error[static_cast<size_t>(tap.dy)][static_cast<size_t>(nx + reach)] += err * tap.weight;
        }
      }
      // Move the rows up by one.
      std::rotate(error.begin(), error.begin() + 1, error.end());
      // After the rotation the finished row is last and serves as the farthest row ahead, so its
      // old errors must be cleared or they would be counted again.
      std::fill(error.back().begin(), error.back().end(), 0);
    }
  }
  // As in Threshold, the old transparent index has no meaning in the black and white palette.
  out.SetTransIndex(-1);
  Transfer(out);
  return true;
}
