// Writes Windows bitmap files.
#include <cstring>
#include <vector>

#include "imagekit/codecs/bmp_codec.h"

// Writes the headers, palette and rows in file order. `ok` links the steps, so the first failed
// write ends the output and is reported once at the end; what was already written stays in the
// file.
bool BmpWriter::Write(CxFile& out, CxImage& image) {
  if (!image.IsValid()) {
    image.SetLastError(cximage_error::kNoImage);
    return false;
  }
  // Only a 24-bit picture takes its alpha plane along, as the fourth byte of 32-bit pixels.
  const bool with_alpha = image.AlphaIsValid() && image.GetBpp() == 24;
  const DWORD width = image.GetWidth();
  const DWORD height = image.GetHeight();
  const DWORD bpp = with_alpha ? 32 : image.GetBpp();
  const DWORD row_bytes = ((width * bpp + 31) / 32) * 4;
  const DWORD palette_bytes = image.GetPaletteSize();
  const std::uint64_t pixel_bytes = static_cast<std::uint64_t>(row_bytes) * height;
  const std::uint64_t file_size = 14 + 40 + palette_bytes + pixel_bytes;
  // The format keeps the file size in 32 bits, so the sum is made in 64 bits and refused here
  // before the casts below could cut it.
  if (file_size > 0xFFFFFFFFull) {
    image.SetLastError("BMP: image too large for the format");
    return false;
  }
  BITMAPINFOHEADER h{};
  h.biSize = sizeof(h);
  h.biWidth = static_cast<LONG>(width);
  h.biHeight = static_cast<LONG>(height);
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bpp);
  h.biCompression = BI_RGB;
  h.biSizeImage = static_cast<DWORD>(pixel_bytes);
  // Rounds down, yet the reader gets the same value back: 72 dpi is written as 2834, which it
  // turns into 72 again.
  h.biXPelsPerMeter = static_cast<LONG>(image.GetXDPI() * 10000 / 254);
  h.biYPelsPerMeter = static_cast<LONG>(image.GetYDPI() * 10000 / 254);
  h.biClrUsed = image.GetNumColors();
  h.biClrImportant = image.GetClrImportant();
  BITMAPFILEHEADER f{};
  f.bfType = 0x4D42;
  f.bfSize = static_cast<DWORD>(file_size);
  f.bfOffBits = 14 + 40 + palette_bytes;
  bool ok = out.WriteExact(&f, sizeof(f)) && out.WriteExact(&h, sizeof(h));
  if (ok && palette_bytes > 0) {
    std::vector<RGBQUAD> palette(image.GetPalette(), image.GetPalette() + image.GetNumColors());
    // Works on a copy, so clearing the reserved bytes leaves the picture's own palette alone.
    for (RGBQUAD& e : palette) {
      e.rgbReserved = 0;
    }
    ok = out.WriteExact(palette.data(), palette_bytes);
  }
  std::vector<BYTE> row(row_bytes, 0);
  for (DWORD y = 0; ok && y < height; ++y) {
    const BYTE* src = image.GetBits(y);
    if (with_alpha) {
      const BYTE* alpha = image.AlphaGetPointer(0, static_cast<long>(y));
      for (DWORD x = 0; x < width; ++x) {
        row[x * 4] = src[x * 3];
        row[x * 4 + 1] = src[x * 3 + 1];
        row[x * 4 + 2] = src[x * 3 + 2];
        row[x * 4 + 3] = alpha[x];
      }
      ok = out.WriteExact(row.data(), row_bytes);
    } else {
      ok = out.WriteExact(src, row_bytes);
    }
  }
  if (!ok) {
    image.SetLastError(cximage_error::kWriteFailed);
  }
  return ok;
}
