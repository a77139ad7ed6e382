// CxImage: the picture as the display takes it (32-bit rows from the top).
#include <array>

#include "imagekit/ops/ops_common.h"

// Builds one 32-bit value per pixel, alpha in the top byte, then red, green and blue, with the top
// row first; an invalid picture gives an empty vector. Palette pictures look colours up in a table
// made beforehand, while 24-bit ones are packed pixel by pixel and compared with the transparent
// colour. A last pass scales alpha by the alpha plane and the overall maximum, and runs only when
// some transparency applies.
std::vector<std::uint32_t> CxImage::MakeBitmap(bool withTransparency) const {
  std::vector<std::uint32_t> pixels;
  if (!IsValid()) {
    return pixels;
  }
  const long w = static_cast<long>(GetWidth());
  const long h = static_cast<long>(GetHeight());
  pixels.resize(static_cast<size_t>(w) * h);
  const bool alpha_plane = withTransparency && AlphaIsValid();
  const bool palette_alpha =
      withTransparency && GetBpp() <= 8 && AlphaPaletteIsEnabled() && AlphaPaletteIsValid();
  const long trans = withTransparency ? GetTransIndex() : -1;
  const bool transparent = alpha_plane || palette_alpha || trans >= 0;
  const std::uint32_t alpha_max = AlphaGetMax();
  const RGBQUAD tc = GetTransColor();
  // Palette pictures: one 32-bit value per entry.
  std::array<std::uint32_t, 256> entry{};
  for (DWORD i = 0; i < GetNumColors(); ++i) {
    const RGBQUAD c = GetPalette()[i];
    std::uint32_t a = palette_alpha ? c.rgbReserved : 255;
    if (static_cast<long>(i) == trans) {
      // Set after the palette's own alpha is read, so the transparent index wins over it.
      a = 0;
    }
    entry[i] =
        (a << 24) | (std::uint32_t{c.rgbRed} << 16) | (std::uint32_t{c.rgbGreen} << 8) | c.rgbBlue;
  }
  for (long r = 0; r < h; ++r) {
    // Kit rows count from the bottom: with h = 10, output row 0 reads kit row 9.
    const long y = h - 1 - r;
    std::uint32_t* out = pixels.data() + static_cast<size_t>(r) * w;
    const BYTE* row = GetBits(static_cast<DWORD>(y));
    if (GetBpp() == 24) {
      for (long x = 0; x < w; ++x) {
        const BYTE* p = row + x * 3;
        std::uint32_t a = 255;
        if (trans >= 0 && p[0] == tc.rgbBlue && p[1] == tc.rgbGreen && p[2] == tc.rgbRed) {
          a = 0;
        }
        out[x] = (a << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
      }
    } else {
      for (long x = 0; x < w; ++x) {
        out[x] = entry[BlindGetPixelIndex(x, y)];
      }
    }
    if (transparent) {
      const BYTE* ap = alpha_plane ? alpha_.data() + static_cast<size_t>(y) * w : nullptr;
      for (long x = 0; x < w; ++x) {
        std::uint32_t a = out[x] >> 24;
        if (ap != nullptr) {
          a = a * ap[x] / 255;
        }
        // Both factors scale what is already there, so a pixel made transparent above stays at 0.
        // An opaque pixel with plane value 128 and maximum 128 gets 255 * 128 / 255 = 128, then
        // 128 * 128 / 255 = 64.
        a = a * alpha_max / 255;
        out[x] = (out[x] & 0x00FFFFFFu) | (a << 24);
      }
    }
  }
  return pixels;
}
