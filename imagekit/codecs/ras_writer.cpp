// Writes Sun raster files (standard type, no compression).
#include <vector>

#include "imagekit/codecs/byte_cursor.h"
#include "imagekit/codecs/ras_codec.h"

bool RasWriter::Write(CxFile& out, CxImage& image) {
  if (!image.IsValid()) {
    return codec_io::Fail(image, cximage_error::kNoImage);
  }
  const DWORD width = image.GetWidth();
  const DWORD height = image.GetHeight();
  const WORD bpp = image.GetBpp();
  const bool alpha = bpp == 24 && image.AlphaIsValid();
  // 4-bit pictures are widened to one index per byte, and alpha turns 24 bits into 32.
  const DWORD depth = bpp == 1 ? 1 : (bpp <= 8 ? 8 : (alpha ? 32 : 24));
  // Rows are padded to 16 bits: 3 pixels at 24 bits are 72 bits, which round up to 5 words or 10
  // bytes.
  const size_t row_bytes = ((size_t{width} * depth + 15) / 16) * 2;
  const std::uint64_t data_bytes = std::uint64_t{row_bytes} * height;
  // The header's data length is a 32-bit field, so larger pictures are refused before anything is
  // written.
  if (data_bytes > 0xFFFFFFFFu) {
    return codec_io::Fail(image, "RAS: image too large for the format");
  }
  // 1-bit files go without a colour map, a set bit being black: readers that
  // ignore the map of monochrome files (ImageMagick) then agree with the rest.
  const DWORD colors = bpp == 1 ? 0 : image.GetNumColors();
  auto luma = [](RGBQUAD c) { return c.rgbRed * 299 + c.rgbGreen * 587 + c.rgbBlue * 114; };
  // The darker entry counts as black, so a two-colour palette of any colours becomes black and
  // white. On equal brightness index 0 is taken as the black one.
  const bool index1_black = luma(image.GetPaletteColor(1)) < luma(image.GetPaletteColor(0));
  std::vector<BYTE> file;
  file.reserve(32 + colors * 3 + static_cast<size_t>(data_bytes));
  codec_io::Put32BE(file, 0x59A66A95);
  codec_io::Put32BE(file, width);
  codec_io::Put32BE(file, height);
  codec_io::Put32BE(file, depth);
  codec_io::Put32BE(file, static_cast<DWORD>(data_bytes));
  codec_io::Put32BE(file, 1);  // standard
  codec_io::Put32BE(file, colors > 0 ? 1 : 0);
  codec_io::Put32BE(file, colors * 3);
  // The map is stored by planes: all reds, then all greens, then all blues. It is empty for 1-bit
  // and 24-bit pictures.
  for (int channel = 0; channel < 3; ++channel) {
    for (DWORD i = 0; i < colors; ++i) {
      const RGBQUAD c = image.GetPaletteColor(static_cast<BYTE>(i));
      file.push_back(channel == 0 ? c.rgbRed : (channel == 1 ? c.rgbGreen : c.rgbBlue));
    }
  }
  std::vector<BYTE> row(row_bytes);
  for (DWORD r = 0; r < height; ++r) {
    const long y = static_cast<long>(height - 1 - r);
    // The row buffer is reused; clearing it keeps the padding bytes 0.
    std::fill(row.begin(), row.end(), 0);
    if (bpp == 1) {
      const BYTE* bits = image.GetBits(static_cast<DWORD>(y));
      for (size_t i = 0; i < (width + 7) / 8; ++i) {
        // Black must be a set bit, so the bits are inverted when index 0 is the black one.
        row[i] = index1_black ? bits[i] : static_cast<BYTE>(~bits[i]);
      }
      if (width % 8 != 0) {
        // Clears the unused low bits, which the inversion may have set: a width of 10 gives the
        // mask 0xC0.
        row[(width + 7) / 8 - 1] &= static_cast<BYTE>(0xFF << (8 - width % 8));
      }
    } else {
      for (DWORD x = 0; x < width; ++x) {
        const long px = static_cast<long>(x);
        if (depth == 8) {
          row[x] = image.BlindGetPixelIndex(px, y);
          continue;
        }
        const RGBQUAD c = image.BlindGetPixelColor(px, y, false);
        BYTE* p = &row[x * (depth / 8)];
        // Alpha leads the pixel; moving p on lets the same three lines store blue, green and red
        // for both depths.
        if (alpha) {
          *p++ = image.AlphaGet(px, y);
        }
        p[0] = c.rgbBlue;
        p[1] = c.rgbGreen;
        p[2] = c.rgbRed;
      }
    }
    file.insert(file.end(), row.begin(), row.end());
  }
  return codec_io::WriteAll(out, file, image);
}
