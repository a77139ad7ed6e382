// Writes raw PBM, PGM and PPM files.
#include <string>
#include <vector>

#include "imagekit/codecs/byte_cursor.h"
#include "imagekit/codecs/pnm_codec.h"

namespace {

bool IsBlack(RGBQUAD c) {
  return c.rgbRed == 0 && c.rgbGreen == 0 && c.rgbBlue == 0;
}
bool IsWhite(RGBQUAD c) {
  return c.rgbRed == 255 && c.rgbGreen == 255 && c.rgbBlue == 255;
}

}  // namespace

bool PnmWriter::Write(CxFile& out, CxImage& image) {
  if (!image.IsValid()) {
    return codec_io::Fail(image, cximage_error::kNoImage);
  }
  const DWORD width = image.GetWidth();
  const DWORD height = image.GetHeight();
  const RGBQUAD c0 = image.GetPaletteColor(0);
  const RGBQUAD c1 = image.GetPaletteColor(1);
  // Only pure black with pure white, in either order, fits PBM, which has no palette. A 1-bit
  // picture in other colours falls through to PGM or PPM.
  const bool bitmap =
      image.GetBpp() == 1 && ((IsBlack(c0) && IsWhite(c1)) || (IsWhite(c0) && IsBlack(c1)));
  const bool grey = !bitmap && image.GetBpp() <= 8 && image.IsGrayScale();
  std::vector<BYTE> file;
  codec_io::PutText(file, bitmap ? "P4\n" : (grey ? "P5\n" : "P6\n"));
  codec_io::PutText(file, std::to_string(width) + " " + std::to_string(height) + "\n");
  // PBM headers have no maximum value; the other two kinds need it.
  if (!bitmap) {
    codec_io::PutText(file, "255\n");
  }
  for (DWORD row = 0; row < height; ++row) {
    // The file runs top-down while y counts from the bottom.
    const long y = static_cast<long>(height - 1 - row);
    if (bitmap) {
      // PBM's 1 is black: set the bits of the black index.
      const BYTE black_index = IsBlack(c0) ? 0 : 1;
      BYTE byte = 0;
      for (DWORD x = 0; x < width; ++x) {
        if (image.BlindGetPixelIndex(static_cast<long>(x), y) == black_index) {
          byte |= static_cast<BYTE>(0x80 >> (x % 8));
        }
        // A byte goes out when full or at the end of the row, so each row starts on a new byte.
        // With a width of 10, pixels 8 and 9 land in bits 0x80 and 0x40 of the second byte and its
        // low six bits stay 0.
        if (x % 8 == 7 || x + 1 == width) {
          file.push_back(byte);
          byte = 0;
        }
      }
      continue;
    }
    for (DWORD x = 0; x < width; ++x) {
      const RGBQUAD c = image.BlindGetPixelColor(static_cast<long>(x), y, false);
      if (grey) {
        // In a grey palette the three components agree, so red stands for the level.
        file.push_back(c.rgbRed);
      } else {
        file.push_back(c.rgbRed);
        file.push_back(c.rgbGreen);
        file.push_back(c.rgbBlue);
      }
    }
  }
  return codec_io::WriteAll(out, file, image);
}
