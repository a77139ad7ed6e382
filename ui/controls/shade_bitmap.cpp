/*
 * Keeps a bitmap in a single byte vector: a BITMAPINFOHEADER, then the palette at 4 bytes an
 * entry, then the pixel rows. Create lays the block out and writes the header; size, depth and
 * palette length are afterwards read back from that header, so they are all 0 while the block is
 * empty. Palette changes recolour the picture without touching pixels. For drawing, ToImage
 * resolves the pixels into a QImage and turns the bottom-up rows over.
 */
#include "ui/controls/shade_bitmap.h"

#include <QPainter>
#include <algorithm>
#include <cstring>
#include <limits>

namespace ui {
namespace {

int PaletteEntriesFor(int bits) {
  switch (bits) {
    case 1:
      return 2;
    case 4:
      return 16;
    case 8:
      return 256;
    default:
      return 0;
  }
}

// Larger bitmaps than this are not what a button face needs.
constexpr std::int64_t kMaxBytes = 64LL * 1024 * 1024;

}  // namespace

BYTE* CShadeBitmap::Create(int width, int height, int bits_per_pixel) {
  // The old contents go first, so that each failing return leaves an empty bitmap.
  memory_.clear();
  section_ = QImage();
  if (width < 0 || height < 0 ||
      (bits_per_pixel != 1 && bits_per_pixel != 4 && bits_per_pixel != 8 && bits_per_pixel != 24 &&
       bits_per_pixel != 32))
    return nullptr;
  // Rounds a row up to whole 32-bit units: 5 pixels of 8 bits are 40 bits, which make 2 units or 8
  // bytes. Width times depth is taken in 64 bits, as it may not fit an int.
  const std::int64_t row_bytes =
      ((static_cast<std::int64_t>(width) * bits_per_pixel + 31) / 32) * 4;
  const std::int64_t image_bytes = row_bytes * height;
  const int entries = PaletteEntriesFor(bits_per_pixel);
  const std::int64_t total =
      static_cast<std::int64_t>(sizeof(BITMAPINFOHEADER)) + entries * 4LL + image_bytes;
  if (total > kMaxBytes)
    return nullptr;
  memory_.assign(static_cast<std::size_t>(total), 0);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(bits_per_pixel);
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(image_bytes);
  std::memcpy(memory_.data(), &header, sizeof header);
  return Bits();
}

BITMAPINFOHEADER CShadeBitmap::Header() const {
  // Starts zeroed, so an empty bitmap reports width, height and depth 0.
  BITMAPINFOHEADER header{};
  if (memory_.size() >= sizeof header)
    std::memcpy(&header, memory_.data(), sizeof header);
  return header;
}

int CShadeBitmap::Width() const {
  return Header().biWidth;
}
int CShadeBitmap::Height() const {
  return Header().biHeight;
}
int CShadeBitmap::BitsPerPixel() const {
  return Header().biBitCount;
}
int CShadeBitmap::RowBytes() const {
  // Must agree with the row size in Create, or rows would be looked up at the wrong offsets.
  return ((Width() * BitsPerPixel() + 31) / 32) * 4;
}
int CShadeBitmap::PaletteSize() const {
  return memory_.empty() ? 0 : PaletteEntriesFor(BitsPerPixel());
}

RGBQUAD* CShadeBitmap::Palette() {
  // Without a palette this is where the pixels begin, so callers keep their index below
  // PaletteSize().
  return reinterpret_cast<RGBQUAD*>(memory_.data() + sizeof(BITMAPINFOHEADER));
}
const RGBQUAD* CShadeBitmap::Palette() const {
  return reinterpret_cast<const RGBQUAD*>(memory_.data() + sizeof(BITMAPINFOHEADER));
}

BYTE* CShadeBitmap::Bits() {
  if (memory_.empty())
    return nullptr;
  // At 8 bits the pixels start 40 + 256 * 4 = 1064 bytes into the block. The pointer is good only
  // until the next Create or Copy into this bitmap.
  return memory_.data() + sizeof(BITMAPINFOHEADER) + PaletteSize() * 4;
}
const BYTE* CShadeBitmap::Bits() const {
  if (memory_.empty())
    return nullptr;
  return memory_.data() + sizeof(BITMAPINFOHEADER) + PaletteSize() * 4;
}

RGBQUAD CShadeBitmap::PaletteEntry(int index) const {
  if (index < 0 || index >= PaletteSize())
    return RGBQUAD{0, 0, 0, 0};
  return Palette()[index];
}

BYTE CShadeBitmap::PixelIndex(int x, int row_from_bottom) const {
  // Outside the bitmap the answer is 0, which cannot be told from a pixel of index 0.
  if (memory_.empty() || x < 0 || x >= Width() || row_from_bottom < 0 ||
      row_from_bottom >= Height())
    return 0;
  const BYTE* row = Bits() + static_cast<std::size_t>(row_from_bottom) * RowBytes();
  switch (BitsPerPixel()) {
    case 1:
      // The leftmost pixel is the highest bit: x = 10 reads byte 1 and shifts it right by 5.
      return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4:
      // The left pixel of each pair is in the high half of the byte.
      return x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
    default:
      // At 24 bits x = 2 reads byte 6, the blue byte of that pixel.
      return row[x * BitsPerPixel() / 8];
  }
}

void CShadeBitmap::SetPaletteIndex(int index, BYTE red, BYTE green, BYTE blue) {
  if (index < 0 || index >= PaletteSize())
    return;
  Palette()[index] = RGBQUAD{blue, green, red, 0};
}

void CShadeBitmap::BlendPalette(COLORREF colour, int percent) {
  percent = std::clamp(percent, 0, 100);
  auto blend = [percent](int c, int e) {
    // With c = 200, e = 100 and 25 percent the result is (5000 + 7500) / 100 = 125. The clamp
    // above keeps it within a byte.
    return static_cast<BYTE>((c * percent + e * (100 - percent)) / 100);
  };
  RGBQUAD* palette = Palette();
  // Does nothing at 24 and 32 bits, where there is no palette. Repeated calls add up, since each
  // starts from the entries the last one left.
  for (int i = 0; i < PaletteSize(); ++i) {
    palette[i].rgbRed = blend(GetRValue(colour), palette[i].rgbRed);
    palette[i].rgbGreen = blend(GetGValue(colour), palette[i].rgbGreen);
    palette[i].rgbBlue = blend(GetBValue(colour), palette[i].rgbBlue);
  }
}

void CShadeBitmap::Copy(const CShadeBitmap& source) {
  // Create below would clear the pixels before they were read.
  if (&source == this)
    return;
  if (source.IsEmpty()) {
    memory_.clear();
    section_ = QImage();
    return;
  }
  Create(source.Width(), source.Height(), source.BitsPerPixel());
  // The sizes differ if Create failed, and this bitmap then stays empty. Otherwise the assignment
  // brings the header along with palette and pixels.
  if (memory_.size() == source.memory_.size())
    memory_ = source.memory_;
}

QImage CShadeBitmap::ToImage() const {
  if (memory_.empty() || Width() == 0 || Height() == 0)
    return {};
  const int w = Width(), h = Height(), bits = BitsPerPixel();
  if (bits <= 8) {
    QImage image(w, h, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < PaletteSize(); ++i) {
      const RGBQUAD q = Palette()[i];
      table.push_back(qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue));
    }
    image.setColorTable(table);
    for (int y = 0; y < h; ++y) {
      uchar* out = image.scanLine(y);
      // Image row 0 is the top, which is the last row of the block.
      for (int x = 0; x < w; ++x)
        out[x] = PixelIndex(x, h - 1 - y);
    }
    return image;
  }
  QImage image(w, h, QImage::Format_RGB32);
  // 3 or 4 bytes a pixel, stored blue, green, red; a fourth byte is skipped and qRgb makes the
  // pixel opaque.
  const int step = bits / 8;
  for (int y = 0; y < h; ++y) {
    const BYTE* row = Bits() + static_cast<std::size_t>(h - 1 - y) * RowBytes();
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x)
      out[x] = qRgb(row[x * step + 2], row[x * step + 1], row[x * step]);
  }
  return image;
}

void CShadeBitmap::Draw(QPainter& p, int x, int y) {
  // The section is kept between draws and refreshed from the pixels, which
  // may have changed since.
  section_ = ToImage();
  if (section_.isNull())
    return;
  p.drawImage(x, y, section_);
}

}  // namespace ui
