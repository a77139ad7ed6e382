// Writes wireless bitmaps (type 0).
#include <vector>

#include "imagekit/codecs/byte_cursor.h"
#include "imagekit/codecs/wbmp_codec.h"

namespace {

void PutMultiByte(std::vector<BYTE>& out, DWORD value) {
  BYTE groups[5];
  int n = 0;
  do {
    groups[n++] = static_cast<BYTE>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (n > 0) {
    --n;
    out.push_back(static_cast<BYTE>(groups[n] | (n > 0 ? 0x80 : 0)));
  }
}

}  // namespace

bool WbmpWriter::Write(CxFile& out, CxImage& image) {
  if (!image.IsValid()) {
    return codec_io::Fail(image, cximage_error::kNoImage);
  }
  if (image.GetBpp() != 1) {
    return codec_io::Fail(image, "WBMP: only 1-bit images can be written");
  }
  // A set bit is white: each index is written as the brighter or darker of
  // the picture's two colours, so an inverted palette stays as it looks.
  auto luma = [](RGBQUAD c) { return c.rgbRed * 299 + c.rgbGreen * 587 + c.rgbBlue * 114; };
  const bool index1_white = luma(image.GetPaletteColor(1)) >= luma(image.GetPaletteColor(0));
  const DWORD width = image.GetWidth();
  const DWORD height = image.GetHeight();
  const size_t row_bytes = (width + 7) / 8;
  std::vector<BYTE> file;
  file.reserve(8 + row_bytes * height);
  file.push_back(0);  // type 0
  file.push_back(0);  // fixed header
  PutMultiByte(file, width);
  PutMultiByte(file, height);
  for (DWORD row = 0; row < height; ++row) {
    const BYTE* bits = image.GetBits(height - 1 - row);
    for (size_t i = 0; i < row_bytes; ++i) {
      BYTE b = index1_white ? bits[i] : static_cast<BYTE>(~bits[i]);
      if (i + 1 == row_bytes && width % 8 != 0) {
        b &= static_cast<BYTE>(0xFF << (8 - width % 8));
      }
      file.push_back(b);
    }
  }
  return codec_io::WriteAll(out, file, image);
}
