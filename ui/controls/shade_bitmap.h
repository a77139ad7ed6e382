// A small device-independent bitmap in one block of memory (header, palette,
// pixel rows bottom-up, each padded to 4 bytes) with the few operations that
// the shaded buttons need: palette entries, blending the palette towards a
// colour, copying, and drawing.
#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

#include "platform/wintypes.h"

class QPainter;

namespace ui {

class CShadeBitmap {
 public:
  CShadeBitmap() = default;
  virtual ~CShadeBitmap() = default;
  CShadeBitmap(const CShadeBitmap&) = delete;
  CShadeBitmap& operator=(const CShadeBitmap&) = delete;

  // Makes a width x height bitmap of 1, 4, 8, 24 or 32 bits per pixel and
  // returns its pixel rows (palette and pixels zeroed); null, and nothing
  // held, for a size or depth that cannot be made.
  BYTE* Create(int width, int height, int bits_per_pixel);

  // Sets one palette entry; an index past the palette is ignored.
  void SetPaletteIndex(int index, BYTE red, BYTE green, BYTE blue);
  // Every palette entry becomes (colour x percent + entry x (100 - percent)) /
  // 100 per channel; percentages above 100 count as 100.
  void BlendPalette(COLORREF colour, int percent);
  // Becomes a copy of source (header, palette and pixels).
  void Copy(const CShadeBitmap& source);
  // Draws the current pixels with their top-left corner at (x, y).
  void Draw(QPainter& p, int x, int y);

  bool IsEmpty() const { return memory_.empty(); }
  int Width() const;
  int Height() const;
  int BitsPerPixel() const;
  int RowBytes() const;
  int PaletteSize() const;
  RGBQUAD PaletteEntry(int index) const;
  // Pixel rows, the bottom row first.
  BYTE* Bits();
  const BYTE* Bits() const;
  // The index (or first byte) of the pixel in row r counted from the bottom.
  BYTE PixelIndex(int x, int row_from_bottom) const;
  // The bitmap as a Qt image, top row first.
  QImage ToImage() const;

 private:
  BITMAPINFOHEADER Header() const;
  RGBQUAD* Palette();
  const RGBQUAD* Palette() const;

  std::vector<std::uint8_t> memory_;
  QImage section_;  // made on the first Draw, refreshed on every Draw
};

}  // namespace ui
