// Writes Truevision TGA files. Rows go top first with the top-left origin bit
// set: readers that ignore the origin bit (ImageMagick 6 among them) then show
// the picture the right way up as well.
#include <cstring>
#include <vector>

#include "imagekit/codecs/byte_cursor.h"
#include "imagekit/codecs/tga_codec.h"

namespace {

// True when the palette is the plain grey ramp of its depth (entry i = level
// i * 255 / (n - 1)), which a grey TGA file represents exactly.
bool IsGreyRamp(const CxImage& image) {
  const DWORD n = image.GetNumColors();
  if (n != 256) {
    return false;
  }
  for (DWORD i = 0; i < n; ++i) {
    const RGBQUAD c = image.GetPaletteColor(static_cast<BYTE>(i));
    if (c.rgbRed != i || c.rgbGreen != i || c.rgbBlue != i) {
      return false;
    }
  }
  return true;
}

// Appends one row of pixels (pixel_bytes each) as run-length packets; packets
// stay within the row.
void EncodeRow(const std::vector<BYTE>& row, size_t pixel_bytes, std::vector<BYTE>& out) {
  const size_t n = row.size() / pixel_bytes;
  auto same = [&](size_t a, size_t b) {
    return std::memcmp(&row[a * pixel_bytes], &row[b * pixel_bytes], pixel_bytes) == 0;
  };
  size_t i = 0;
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < 128 && same(i, i + run)) {
      ++run;
    }
    if (run >= 2) {
      out.push_back(static_cast<BYTE>(0x80 | (run - 1)));
      out.insert(out.end(), row.begin() + i * pixel_bytes, row.begin() + (i + 1) * pixel_bytes);
      i += run;
      continue;
    }
    // Literal pixels up to the next run of two or more.
    size_t count = 1;
    while (i + count < n && count < 128 && !(i + count + 1 < n && same(i + count, i + count + 1))) {
      ++count;
    }
    out.push_back(static_cast<BYTE>(count - 1));
    out.insert(out.end(), row.begin() + i * pixel_bytes, row.begin() + (i + count) * pixel_bytes);
    i += count;
  }
}

}  // namespace

bool TgaWriter::Write(CxFile& out, CxImage& image) {
  if (!image.IsValid()) {
    return codec_io::Fail(image, cximage_error::kNoImage);
  }
  const DWORD width = image.GetWidth();
  const DWORD height = image.GetHeight();
  if (width > 0xFFFF || height > 0xFFFF) {
    return codec_io::Fail(image, "TGA: image too large for the format");
  }
  const bool rle = (image.GetCodecOption(CXIMAGE_FORMAT_TGA) & cximage_option::kTgaRle) != 0;
  const bool indexed = image.GetBpp() <= 8;
  const bool grey = indexed && IsGreyRamp(image);
  const bool alpha = !indexed && image.AlphaIsValid();
  const size_t pixel_bytes = indexed ? 1 : (alpha ? 4 : 3);
  const DWORD colors = indexed && !grey ? image.GetNumColors() : 0;

  std::vector<BYTE> file;
  file.reserve(18 + colors * 3 + (rle ? 0 : size_t{width} * height * pixel_bytes));
  file.push_back(0);                   // no image id
  file.push_back(colors > 0 ? 1 : 0);  // colour map
  const BYTE type = grey ? 3 : (indexed ? 1 : 2);
  file.push_back(static_cast<BYTE>(rle ? type + 8 : type));
  codec_io::Put16LE(file, 0);  // first map entry
  codec_io::Put16LE(file, colors);
  file.push_back(colors > 0 ? 24 : 0);
  codec_io::Put16LE(file, 0);  // x origin
  codec_io::Put16LE(file, 0);  // y origin
  codec_io::Put16LE(file, width);
  codec_io::Put16LE(file, height);
  file.push_back(static_cast<BYTE>(pixel_bytes * 8));
  file.push_back(static_cast<BYTE>((alpha ? 8 : 0) | 0x20));  // attribute bits, top-left origin
  for (DWORD i = 0; i < colors; ++i) {
    const RGBQUAD c = image.GetPaletteColor(static_cast<BYTE>(i));
    file.push_back(c.rgbBlue);
    file.push_back(c.rgbGreen);
    file.push_back(c.rgbRed);
  }
  std::vector<BYTE> row(size_t{width} * pixel_bytes);
  for (DWORD line = 0; line < height; ++line) {
    const DWORD y = height - 1 - line;
    for (DWORD x = 0; x < width; ++x) {
      BYTE* p = &row[x * pixel_bytes];
      if (indexed) {
        p[0] = image.BlindGetPixelIndex(static_cast<long>(x), static_cast<long>(y));
        continue;
      }
      const RGBQUAD c = image.BlindGetPixelColor(static_cast<long>(x), static_cast<long>(y), false);
      p[0] = c.rgbBlue;
      p[1] = c.rgbGreen;
      p[2] = c.rgbRed;
      if (alpha) {
        p[3] = image.AlphaGet(static_cast<long>(x), static_cast<long>(y));
      }
    }
    if (rle) {
      EncodeRow(row, pixel_bytes, file);
    } else {
      file.insert(file.end(), row.begin(), row.end());
    }
  }
  return codec_io::WriteAll(out, file, image);
}
