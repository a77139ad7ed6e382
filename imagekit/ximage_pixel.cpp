// CxImage: pixel access, interpolation and the palette.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "imagekit/ximage.h"

namespace {

// The last resort for positions outside the picture, with alpha 0.
constexpr RGBQUAD kWhite = {255, 255, 255, 0};

BYTE ClampByte(float v) {
  // Written as a negated test so that NaN ends up here too; converting NaN to a byte is undefined.
  if (!(v > 0.0f)) {
    return 0;
  }
  if (v >= 255.0f) {
    return 255;
  }
  // Adding a half rounds to the nearest level: 99.5 becomes 100, where a plain cast would give 99.
  return static_cast<BYTE>(v + 0.5f);
}

// Kernels of the interpolation methods, as functions of the distance from the
// sample position; each with its support radius.
float KernelBSpline(float x) {
  x = std::fabs(x);
  if (x < 1.0f) {
    // The weight is 4/6 at distance 0 and 1/6 at distance 1, so even a position right on a pixel
    // takes in its neighbours and the picture gets softer.
    return (4.0f + x * x * (3.0f * x - 6.0f)) / 6.0f;
  }
  if (x < 2.0f) {
    const float t = 2.0f - x;
    return t * t * t / 6.0f;
  }
  return 0.0f;
}

// Cubic convolution with parameter a (-1 sharper, -0.5 softer).
float KernelCubic(float x, float a) {
  x = std::fabs(x);
  if (x < 1.0f) {
    // Gives 1 at distance 0 and 0 at distance 1, so a position right on a pixel returns that
    // pixel's own colour.
    return ((a + 2.0f) * x - (a + 3.0f)) * x * x + 1.0f;
  }
  if (x < 2.0f) {
    // Negative for a below 0: with a = -1 and x = 1.5 it is -0.125. Sums can therefore leave the
    // range 0 to 255, which ClampByte corrects.
    return ((a * x - 5.0f * a) * x + 8.0f * a) * x - 4.0f * a;
  }
  return 0.0f;
}

float KernelLanczos(float x) {
  constexpr float kRadius = 3.0f;
  constexpr float kPi = 3.14159265358979f;
  x = std::fabs(x);
  // At 0 the formula below would be 0 / 0; its limit there is 1.
  if (x < 1e-6f) {
    return 1.0f;
  }
  if (x >= kRadius) {
    return 0.0f;
  }
  const float px = kPi * x;
  return kRadius * std::sin(px) * std::sin(px / kRadius) / (px * px);
}

float KernelHermite(float x) {
  x = std::fabs(x);
  // Falls smoothly from 1 at distance 0 through 0.5 at distance 0.5 to 0 at distance 1.
  return x < 1.0f ? (2.0f * x - 3.0f) * x * x + 1.0f : 0.0f;
}

float KernelBox(float x) {
  // Both edges count, so a position halfway between two pixels gives each the weight 1, and
  // dividing by the weight sum averages them.
  return std::fabs(x) <= 0.5f ? 1.0f : 0.0f;
}

}  // namespace

bool CxImage::IsInside(long x, long y) const {
  // The sizes are cast to long so that the comparison stays signed.
  return IsValid() && x >= 0 && y >= 0 && x < static_cast<long>(GetWidth()) &&
         y < static_cast<long>(GetHeight());
}

// Does no checks: the picture must be valid and the position inside it. A 24-bit picture has no
// indexes and gives 0.
BYTE CxImage::BlindGetPixelIndex(long x, long y) const {
  const BYTE* row = GetBits(static_cast<DWORD>(y));
  switch (GetBpp()) {
    case 8:
      return row[x];
    case 4:
      // The even pixel is in the high half of the byte: x = 5 reads the low half of byte 2.
      return static_cast<BYTE>((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F);
    case 1:
      // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
      return static_cast<BYTE>((row[x >> 3] >> (7 - (x & 7))) & 1);
    default:
      return 0;
  }
}

void CxImage::BlindSetPixelIndex(long x, long y, BYTE index) {
  BYTE* row = GetBits(static_cast<DWORD>(y));
  switch (GetBpp()) {
    case 8:
      row[x] = index;
      break;
    case 4: {
      const int shift = (x & 1) ? 0 : 4;
      // Clears only this pixel's four bits and then puts in the index, so the neighbour in the
      // same byte survives. Higher bits of the index are cut off.
      row[x >> 1] = static_cast<BYTE>((row[x >> 1] & ~(0x0F << shift)) | ((index & 0x0F) << shift));
      break;
    }
    case 1: {
      const int shift = 7 - (x & 7);
      row[x >> 3] = static_cast<BYTE>((row[x >> 3] & ~(1 << shift)) | ((index & 1) << shift));
      break;
    }
    default:
      break;
  }
}

// With getAlpha the pixel plane comes first. Without one, a palette picture gives the alpha stored
// in its palette entry and a 24-bit picture gives 255. Without getAlpha the fourth byte is 0.
RGBQUAD CxImage::BlindGetPixelColor(long x, long y, bool getAlpha) const {
  RGBQUAD c;
  if (GetBpp() == 24) {
    const BYTE* p = GetBits(static_cast<DWORD>(y)) + x * 3;
    c = {p[0], p[1], p[2], 0};
  } else {
    c = GetPaletteColor(BlindGetPixelIndex(x, y));
    if (!getAlpha) {
      c.rgbReserved = 0;
    }
  }
  if (getAlpha && AlphaIsValid()) {
    c.rgbReserved = alpha_[static_cast<size_t>(y) * GetWidth() + x];
  } else if (getAlpha && GetBpp() == 24) {
    c.rgbReserved = 255;
  }
  return c;
}

void CxImage::BlindSetPixelColor(long x, long y, RGBQUAD c, bool setAlpha) {
  if (GetBpp() == 24) {
    BYTE* p = GetBits(static_cast<DWORD>(y)) + x * 3;
    p[0] = c.rgbBlue;
    p[1] = c.rgbGreen;
    p[2] = c.rgbRed;
  } else {
    // A palette picture can't take a new colour, so the pixel gets the closest entry.
    BlindSetPixelIndex(x, y, GetNearestIndex(c));
  }
  // The alpha is dropped when there is no plane; none is created here.
  if (setAlpha && AlphaIsValid()) {
    alpha_[static_cast<size_t>(y) * GetWidth() + x] = c.rgbReserved;
  }
}

RGBQUAD CxImage::GetPixelColor(long x, long y, bool getAlpha) const {
  if (!IsValid()) {
    return {0, 0, 0, 0};
  }
  if (!IsInside(x, y)) {
    // Outside positions take the background index if the palette has it, then the background
    // colour, then pixel (0, 0). The range is tested before the cast, which would otherwise fold
    // 256 to 0.
    if (GetNumColors() > 0 && info_.nBkgndIndex >= 0 &&
        static_cast<DWORD>(info_.nBkgndIndex) < GetNumColors()) {
      return GetPaletteColor(static_cast<BYTE>(info_.nBkgndIndex));
    }
    if (info_.bBkgndColorSet) {
      return info_.nBkgndColor;
    }
    x = 0;
    y = 0;
  }
  return BlindGetPixelColor(x, y, getAlpha);
}

void CxImage::SetPixelColor(long x, long y, RGBQUAD c, bool setAlpha) {
  if (!IsInside(x, y)) {
    return;
  }
  BlindSetPixelColor(x, y, c, setAlpha);
}

void CxImage::SetPixelColor(long x, long y, COLORREF cr) {
  SetPixelColor(x, y, RGBtoRGBQUAD(cr), false);
}

BYTE CxImage::GetPixelIndex(long x, long y) const {
  if (!IsValid() || GetNumColors() == 0) {
    return 0;
  }
  if (!IsInside(x, y)) {
    if (info_.nBkgndIndex >= 0) {
      return static_cast<BYTE>(info_.nBkgndIndex);
    }
    return BlindGetPixelIndex(0, 0);
  }
  return BlindGetPixelIndex(x, y);
}

void CxImage::SetPixelIndex(long x, long y, BYTE index) {
  if (GetNumColors() == 0 || !IsInside(x, y)) {
    return;
  }
  BlindSetPixelIndex(x, y, index);
}

BYTE CxImage::GetPixelGray(long x, long y) const {
  const RGBQUAD c = GetPixelColor(x, y, false);
  // The weights add up to 1000, so a grey colour keeps its exact level and the result fits a byte.
  // Pure red gives 76245 / 1000 = 76.
  return static_cast<BYTE>((c.rgbRed * 299 + c.rgbGreen * 587 + c.rgbBlue * 114) / 1000);
}

RGBQUAD CxImage::GetPixelColorWithOverflow(long x, long y, OverflowMethod overflow,
                                           const RGBQUAD* rplColor) const {
  if (!IsValid()) {
    return {0, 0, 0, 0};
  }
  if (IsInside(x, y)) {
    return BlindGetPixelColor(x, y, true);
  }
  const long w = static_cast<long>(GetWidth());
  const long h = static_cast<long>(GetHeight());
  switch (overflow) {
    case OM_WRAP:
      x %= w;
      y %= h;
      // The remainder keeps the sign of x in C++: with w = 10, x = -1 stays -1 and becomes 9 here.
      if (x < 0)
        x += w;
      if (y < 0)
        y += h;
      return BlindGetPixelColor(x, y, true);
    case OM_REPEAT:
      return BlindGetPixelColor(std::clamp(x, 0L, w - 1), std::clamp(y, 0L, h - 1), true);
    case OM_MIRROR: {
      // Runs forwards and then backwards over 2 * n positions, with the edge pixel repeated. For n
      // = 4, position 4 gives 3, position 5 gives 2 and position -1 becomes 7, which gives 0.
      auto mirror = [](long v, long n) {
        const long period = 2 * n;
        v %= period;
        if (v < 0)
          v += period;
        return v < n ? v : period - 1 - v;
      };
      return BlindGetPixelColor(mirror(x, w), mirror(y, h), true);
    }
    case OM_TRANSPARENT: {
      RGBQUAD c = GetTransColor();
      // Alpha 0 lets interpolated edges fade out instead of ending hard.
      c.rgbReserved = 0;
      return c;
    }
    case OM_COLOR:
    case OM_BACKGROUND:
    default:
      // The caller's colour goes before the picture's own background, and white is used when
      // neither is there.
      if (rplColor != nullptr) {
        return *rplColor;
      }
      if (GetNumColors() > 0 && info_.nBkgndIndex >= 0 &&
          static_cast<DWORD>(info_.nBkgndIndex) < GetNumColors()) {
        return GetPaletteColor(static_cast<BYTE>(info_.nBkgndIndex));
      }
      if (info_.bBkgndColorSet) {
        return info_.nBkgndColor;
      }
      return kWhite;
  }
}

RGBQUAD CxImage::GetPixelColorInterpolated(float x, float y, InterpolationMethod method,
                                           OverflowMethod overflow, const RGBQUAD* rplColor) const {
  // Rejected before any cast, because converting NaN or infinity to long is undefined.
  if (!IsValid() || !std::isfinite(x) || !std::isfinite(y)) {
    return rplColor != nullptr ? *rplColor : kWhite;
  }
  // Far outside positions: no need to sum kernels over empty space.
  constexpr float kFar = 1e7f;
  // The limit also keeps the casts to long in range, and floats of this size still hold whole
  // numbers exactly, so the distances to the pixels stay right.
  x = std::clamp(x, -kFar, kFar);
  y = std::clamp(y, -kFar, kFar);
  if (method == IM_NEAREST_NEIGHBOUR) {
    // Whole coordinates are pixel centres. floor is needed for negative values: -0.6 must give -1,
    // where a cast would give 0.
    return GetPixelColorWithOverflow(static_cast<long>(std::floor(x + 0.5f)),
                                     static_cast<long>(std::floor(y + 0.5f)), overflow, rplColor);
  }
  if (method == IM_BILINEAR) {
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const long x0 = static_cast<long>(fx);
    const long y0 = static_cast<long>(fy);
    const float dx = x - fx;
    const float dy = y - fy;
    const RGBQUAD c00 = GetPixelColorWithOverflow(x0, y0, overflow, rplColor);
    const RGBQUAD c10 = GetPixelColorWithOverflow(x0 + 1, y0, overflow, rplColor);
    const RGBQUAD c01 = GetPixelColorWithOverflow(x0, y0 + 1, overflow, rplColor);
    const RGBQUAD c11 = GetPixelColorWithOverflow(x0 + 1, y0 + 1, overflow, rplColor);
    // The four weights add up to 1, so no division is needed. At dx = 0.25 and dy = 0 the left
    // pixel counts 0.75 and the right one 0.25.
    const float w00 = (1 - dx) * (1 - dy), w10 = dx * (1 - dy), w01 = (1 - dx) * dy, w11 = dx * dy;
    auto mix = [&](BYTE RGBQUAD::*ch) {
      return ClampByte(c00.*ch * w00 + c10.*ch * w10 + c01.*ch * w01 + c11.*ch * w11);
    };
    return {mix(&RGBQUAD::rgbBlue), mix(&RGBQUAD::rgbGreen), mix(&RGBQUAD::rgbRed),
            mix(&RGBQUAD::rgbReserved)};
  }
  float (*kernel)(float) = nullptr;
  float radius = 2.0f;
  switch (method) {
    case IM_BSPLINE:
      kernel = KernelBSpline;
      break;
    case IM_BICUBIC:
      kernel = [](float v) { return KernelCubic(v, -1.0f); };
      break;
    case IM_BICUBIC2:
      kernel = [](float v) { return KernelCubic(v, -0.5f); };
      break;
    case IM_LANCZOS:
      kernel = KernelLanczos;
      radius = 3.0f;
      break;
    case IM_HERMITE:
      kernel = KernelHermite;
      radius = 1.0f;
      break;
    case IM_BOX:
      kernel = KernelBox;
      radius = 1.0f;
      break;
    default:
      // Unknown methods fall back to bilinear, which is handled above, so this calls itself only
      // once.
      return GetPixelColorInterpolated(x, y, IM_BILINEAR, overflow, rplColor);
  }
  // The first pixel closer than the radius: for x = 5.3 and radius 2 it is 4, and the span of 4
  // covers pixels 4 to 7. For a whole x the pixel left out lies exactly at the radius.
  const long x_first = static_cast<long>(std::floor(x - radius)) + 1;
  const long y_first = static_cast<long>(std::floor(y - radius)) + 1;
  const long span = static_cast<long>(2 * radius);
  float sum[4] = {0, 0, 0, 0};
  float weight_sum = 0.0f;
  for (long j = y_first; j < y_first + span; ++j) {
    const float wy = kernel(y - static_cast<float>(j));
    // A row without weight is skipped before its pixels are fetched.
    if (wy == 0.0f) {
      continue;
    }
    for (long i = x_first; i < x_first + span; ++i) {
      const float w = wy * kernel(x - static_cast<float>(i));
      if (w == 0.0f) {
        continue;
      }
      const RGBQUAD c = GetPixelColorWithOverflow(i, j, overflow, rplColor);
      sum[0] += c.rgbBlue * w;
      sum[1] += c.rgbGreen * w;
      sum[2] += c.rgbRed * w;
      sum[3] += c.rgbReserved * w;
      weight_sum += w;
    }
  }
  // Guards the division below; the nearest pixel stands in.
  if (weight_sum == 0.0f) {
    return GetPixelColorWithOverflow(static_cast<long>(std::floor(x + 0.5f)),
                                     static_cast<long>(std::floor(y + 0.5f)), overflow, rplColor);
  }
  // Dividing by the weight sum keeps flat areas at their level for kernels whose weights don't add
  // up to exactly 1.
  return {ClampByte(sum[0] / weight_sum), ClampByte(sum[1] / weight_sum),
          ClampByte(sum[2] / weight_sum), ClampByte(sum[3] / weight_sum)};
}

// ----- palette -----

RGBQUAD* CxImage::GetPalette() {
  // The palette lies in dib_ straight after the header, so the pointer is good only as long as
  // that buffer is. Code that changes entries through it must call ClearNearestCache() afterwards,
  // as the setters below do.
  return GetNumColors() > 0 ? reinterpret_cast<RGBQUAD*>(dib_.data() + sizeof(BITMAPINFOHEADER))
                            : nullptr;
}

const RGBQUAD* CxImage::GetPalette() const {
  return GetNumColors() > 0
             ? reinterpret_cast<const RGBQUAD*>(dib_.data() + sizeof(BITMAPINFOHEADER))
             : nullptr;
}

RGBQUAD CxImage::GetPaletteColor(BYTE index) const {
  const RGBQUAD* pal = GetPalette();
  if (pal == nullptr || index >= GetNumColors()) {
    return {0, 0, 0, 0};
  }
  return pal[index];
}

// Unlike the overload above, this tells a missing entry from a black one. Each output pointer may
// be null.
bool CxImage::GetPaletteColor(BYTE index, BYTE* r, BYTE* g, BYTE* b) const {
  if (GetPalette() == nullptr || index >= GetNumColors()) {
    return false;
  }
  const RGBQUAD c = GetPaletteColor(index);
  if (r)
    *r = c.rgbRed;
  if (g)
    *g = c.rgbGreen;
  if (b)
    *b = c.rgbBlue;
  return true;
}

void CxImage::SetPalette(const RGBQUAD* pal, DWORD ncolors) {
  RGBQUAD* dst = GetPalette();
  if (dst == nullptr || pal == nullptr) {
    return;
  }
  const DWORD n = GetNumColors();
  for (DWORD i = 0; i < n; ++i) {
    // The whole palette is rewritten: entries past ncolors become black, and colours beyond the
    // palette's size are ignored.
    dst[i] = i < ncolors ? pal[i] : RGBQUAD{0, 0, 0, 0};
  }
  ClearNearestCache();
}

void CxImage::SetPalette(DWORD ncolors, const BYTE* r, const BYTE* g, const BYTE* b) {
  RGBQUAD* dst = GetPalette();
  if (dst == nullptr || r == nullptr || g == nullptr) {
    return;
  }
  if (b == nullptr) {
    // Only red and green are required; without a blue table the green one is used for both.
    b = g;
  }
  const DWORD n = GetNumColors();
  for (DWORD i = 0; i < n; ++i) {
    dst[i] = i < ncolors ? RGBQUAD{b[i], g[i], r[i], 0} : RGBQUAD{0, 0, 0, 0};
  }
  ClearNearestCache();
}

void CxImage::SetPaletteColor(BYTE index, BYTE r, BYTE g, BYTE b, BYTE alpha) {
  SetPaletteColor(index, RGBQUAD{b, g, r, alpha});
}

void CxImage::SetPaletteColor(BYTE index, RGBQUAD c) {
  RGBQUAD* pal = GetPalette();
  if (pal == nullptr || index >= GetNumColors()) {
    return;
  }
  pal[index] = c;
  ClearNearestCache();
}

void CxImage::SetPaletteColor(BYTE index, COLORREF cr) {
  SetPaletteColor(index, GetRValue(cr), GetGValue(cr), GetBValue(cr), 0);
}

void CxImage::SetGrayPalette() {
  RGBQUAD* pal = GetPalette();
  if (pal == nullptr) {
    return;
  }
  const DWORD n = GetNumColors();
  for (DWORD i = 0; i < n; ++i) {
    // Spreads the levels evenly from 0 to 255: 16 colours go in steps of 17, so entry 5 is 85, and
    // 2 colours are black and white.
    const BYTE v = static_cast<BYTE>(i * 255 / (n - 1));
    pal[i] = {v, v, v, 0};
  }
  ClearNearestCache();
}

// Looks at the colours and not at their order, so a true result doesn't mean that index and level
// are the same. A picture without a palette gives false, even if its pixels are all grey.
bool CxImage::IsGrayScale() const {
  const RGBQUAD* pal = GetPalette();
  if (pal == nullptr) {
    return false;
  }
  for (DWORD i = 0; i < GetNumColors(); ++i) {
    if (pal[i].rgbBlue != pal[i].rgbGreen || pal[i].rgbBlue != pal[i].rgbRed) {
      return false;
    }
  }
  return true;
}

BYTE CxImage::GetNearestIndex(RGBQUAD c) const {
  const RGBQUAD* pal = GetPalette();
  if (pal == nullptr) {
    return 0;
  }
  // Runs of one colour skip the search. All four bytes are compared, so the same colour with
  // another alpha is searched again. The cache is written even though the method is const.
  if (nearest_valid_ && std::memcmp(&c, &nearest_color_, sizeof(c)) == 0) {
    return nearest_index_;
  }
  nearest_color_ = c;
  nearest_valid_ = true;
  // When the header names a number of important colours, only those first entries are searched.
  const DWORD m = GetClrImportant() != 0 ? GetClrImportant() : GetNumColors();
  // Larger than the greatest possible distance, 3 * 255 * 255 = 195075, so the first entry is
  // always taken.
  long distance = 200000;
  BYTE best = 0;
  for (DWORD i = 0; i < m; ++i) {
    const long db = pal[i].rgbBlue - c.rgbBlue;
    const long dg = pal[i].rgbGreen - c.rgbGreen;
    const long dr = pal[i].rgbRed - c.rgbRed;
    const long k = db * db + dg * dg + dr * dr;
    // With equal distances the lower index wins. Alpha plays no part in the distance.
    if (k < distance) {
      distance = k;
      best = static_cast<BYTE>(i);
    }
    if (k == 0) {
      break;
    }
  }
  nearest_index_ = best;
  return best;
}

RGBQUAD CxImage::RGBtoRGBQUAD(COLORREF cr) {
  // A COLORREF has red in its lowest byte while RGBQUAD starts with blue, so the channels are
  // placed by name and not copied as a block.
  return {GetBValue(cr), GetGValue(cr), GetRValue(cr), 0};
}

COLORREF CxImage::RGBQUADtoRGB(RGBQUAD c) {
  // The fourth byte is lost here, so going to a COLORREF and back gives alpha 0.
  return RGB(c.rgbRed, c.rgbGreen, c.rgbBlue);
}
