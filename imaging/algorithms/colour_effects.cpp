// CxImage: colour effects that keep every pixel in place: the false-colour
// hue palette, colorizing and the light / contrast table.
#include <array>

#include "imaging/algorithms/algorithm_support.h"

namespace {

// With HSLtoRGB, saturation 240 and lightness 120 at hue 0 give red 232, green 7 and blue 7.
constexpr BYTE kHuePaletteSaturation = 240;
constexpr BYTE kHuePaletteLightness = 120;
// Above this blend the recoloured value is stored directly; 0.9995 would otherwise give weights
// 255 and 1 and leave a trace of the old colour.
constexpr float kFullReplacement = 0.999f;
constexpr float kPercent = 0.0099999998f;  // 0.01 in single precision

// The colour with its hue and saturation replaced, its lightness kept.
RGBQUAD Recoloured(RGBQUAD c, BYTE hue, BYTE sat) {
  RGBQUAD hsl = CxImage::RGBtoHSL(c);
  hsl.rgbRed = hue;
  hsl.rgbGreen = sat;
  return CxImage::HSLtoRGB(hsl);
}

// Fixed-point mix in 256ths. The weights must add up to 256, which keeps the result within a byte:
// 200 over 100 with 128 and 128 gives 150.
BYTE Blend(BYTE now, BYTE was, int a0, int a1) {
  return static_cast<BYTE>((now * a0 + was * a1) >> 8);
}

}  // namespace

// Spreads the hues over the palette in whole steps: 16 entries are 17 apart and run from 0 to 255,
// 256 entries are 1 apart. A picture without a palette is left alone.
void CxImage::HuePalette(float correction) {
  const DWORD n = GetNumColors();
  if (n == 0) {
    return;
  }
  // One entry has no spacing to spread over: it takes hue 0.
  const DWORD step = n > 1 ? 255 / (n - 1) : 0;
  for (DWORD j = 0; j < n; ++j) {
    const double hue = static_cast<double>(step * j) * static_cast<double>(correction);
    // The mask wraps the hue round the circle instead of clamping it: entry 200 of 256 with
    // correction 2 gives 400, stored as 144.
    const BYTE low = static_cast<BYTE>(imaging::TruncToLong(hue) & 0xFF);
    SetPaletteColor(static_cast<BYTE>(j),
                    HSLtoRGB(RGBQUAD{kHuePaletteLightness, kHuePaletteSaturation, low, 0}));
  }
}

// Palette pictures get new palette entries; deeper ones are changed pixel by pixel inside the
// selection.
bool CxImage::Colorize(BYTE hue, BYTE sat, float blend) {
  if (!IsValid()) {
    return false;
  }
  // The negated test also turns a NaN blend into 0.
  if (!(blend > 0.0f)) {
    blend = 0.0f;
  } else if (blend > 1.0f) {
    blend = 1.0f;
  }
  const bool full = blend > kFullReplacement;
  if (GetBpp() <= 8) {
    // The palette is shared by all pixels, selected or not.
    const double b = blend;
    for (DWORD j = 0; j < GetNumColors(); ++j) {
      const RGBQUAD c = GetPaletteColor(static_cast<BYTE>(j));
      const RGBQUAD n = Recoloured(c, hue, sat);
      if (full) {
        SetPaletteColor(static_cast<BYTE>(j), n);
        continue;
      }
      auto mix = [b](BYTE was, BYTE now) {
        return imaging::TruncToByte(was * (1.0 - b) + now * b);
      };
      SetPaletteColor(static_cast<BYTE>(j),
                      RGBQUAD{mix(c.rgbBlue, n.rgbBlue), mix(c.rgbGreen, n.rgbGreen),
                              mix(c.rgbRed, n.rgbRed), c.rgbReserved});
    }
    return true;
  }
  // Truncated to 256ths, and a1 takes the remainder so the sum stays 256: blend 0.3 gives 76 and
  // 180.
  const int a0 = static_cast<int>(static_cast<double>(blend) * 256.0);
  const int a1 = 256 - a0;
  const imaging::WorkArea area = imaging::GetWorkArea(*this);
  for (long y = area.bottom; y < area.top; ++y) {
    for (long x = area.left; x < area.right; ++x) {
      if (!SelectionIsInside(x, y)) {
        continue;
      }
      const RGBQUAD c = BlindGetPixelColor(x, y, false);
      const RGBQUAD n = Recoloured(c, hue, sat);
      BlindSetPixelColor(
          x, y,
          full ? n
               : RGBQUAD{Blend(n.rgbBlue, c.rgbBlue, a0, a1), Blend(n.rgbGreen, c.rgbGreen, a0, a1),
                         Blend(n.rgbRed, c.rgbRed, a0, a1), 0},
          false);
    }
  }
  return true;
}

// Levels are measured from 128, so contrast stretches about mid-grey and brightness shifts
// afterwards. With brightness 10 and contrast 50, level 128 becomes 138, level 0 clamps to 0 and
// level 255 to 255. Contrast -100 makes the whole table one level.
bool CxImage::Light(long brightness, long contrast) {
  if (!IsValid()) {
    return false;
  }
  const double c = static_cast<double>(contrast + 100) * static_cast<double>(kPercent);
  const double offset = static_cast<double>(brightness + 128);
  std::array<BYTE, 256> table{};
  for (int i = -128; i <= 127; ++i) {
    table[static_cast<size_t>(i + 128)] =
        imaging::ClampToByte(imaging::TruncToLong(i * c + offset));
  }
  return Lut(table.data());
}
