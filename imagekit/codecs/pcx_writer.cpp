// Writes ZSoft PCX files (version 5, run-length encoded, rows from the top).
#include <algorithm>
#include <vector>

#include "imagekit/codecs/byte_cursor.h"
#include "imagekit/codecs/pcx_codec.h"

namespace {

// Run-length encodes one plane line; runs stay within it.
void EncodeLine(const BYTE* data, size_t n, std::vector<BYTE>& out) {
  // Each step writes one packet and moves on by the bytes it covers. A count has six bits, so 100
  // bytes of 0x20 become 0xFF 0x20 (63) and 0xE5 0x20 (37).
  size_t i = 0;
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < 63 && data[i + run] == data[i]) {
      ++run;
    }
    // A single byte from 0xC0 up also needs a count in front, or a reader would take it for a
    // count itself: 0xC8 is written as 0xC1 0xC8.
    if (run > 1 || (data[i] & 0xC0) == 0xC0) {
      out.push_back(static_cast<BYTE>(0xC0 | run));
    }
    out.push_back(data[i]);
    i += run;
  }
}

}  // namespace

bool PcxWriter::Write(CxFile& out, CxImage& image) {
  if (!image.IsValid()) {
    return codec_io::Fail(image, cximage_error::kNoImage);
  }
  const DWORD width = image.GetWidth();
  const DWORD height = image.GetHeight();
  // The header has 16-bit fields for the corners. The limit also keeps width * bits below from
  // overflowing.
  if (width > 0xFFFF || height > 0xFFFF) {
    return codec_io::Fail(image, "PCX: image too large for the format");
  }
  const WORD bpp = image.GetBpp();
  const bool alpha = bpp == 24 && image.AlphaIsValid();
  // Layout: 1-bit in one plane, 4-bit as four 1-bit planes, 8 bits in one
  // plane, 24 bits as three (or, with alpha, four) 8-bit planes.
  const BYTE bits = bpp == 1 || bpp == 4 ? 1 : 8;
  const BYTE planes = bpp == 4 ? 4 : (bpp == 24 ? (alpha ? 4 : 3) : 1);
  // Whole bytes for one plane: 17 pixels of 1 bit take 3 bytes, which the next line makes 4.
  DWORD bytes_per_line = (width * bits + 7) / 8;
  bytes_per_line += bytes_per_line & 1;  // even, as the format asks
  // Tested again after rounding: an 8-bit picture 65535 wide passes the first check but needs
  // 65536 bytes here.
  if (bytes_per_line > 0xFFFF) {
    return codec_io::Fail(image, "PCX: image too large for the format");
  }

  // Fields not set below stay 0, among them the upper left corner at 4 and 6, which is why the
  // lower right one is width - 1 and height - 1.
  std::vector<BYTE> file(128, 0);
  file[0] = 0x0A;
  file[1] = 5;
  file[2] = 1;
  file[3] = bits;
  auto put_word = [&](size_t at, unsigned v) {
    file[at] = static_cast<BYTE>(v & 0xFF);
    file[at + 1] = static_cast<BYTE>(v >> 8);
  };
  put_word(8, width - 1);
  put_word(10, height - 1);
  put_word(12, static_cast<unsigned>(std::clamp(image.GetXDPI(), 0L, 0xFFFFL)));
  put_word(14, static_cast<unsigned>(std::clamp(image.GetYDPI(), 0L, 0xFFFFL)));
  if (bpp <= 4) {
    // Sixteen triples fill bytes 16 to 63, just short of the plane count at 65.
    for (DWORD i = 0; i < image.GetNumColors() && i < 16; ++i) {
      const RGBQUAD c = image.GetPaletteColor(static_cast<BYTE>(i));
      file[16 + i * 3] = c.rgbRed;
      file[17 + i * 3] = c.rgbGreen;
      file[18 + i * 3] = c.rgbBlue;
    }
  }
  file[65] = planes;
  put_word(66, bytes_per_line);
  put_word(68, bpp == 8 && image.IsGrayScale() ? 2 : 1);

  std::vector<BYTE> line(size_t{bytes_per_line} * planes);
  for (DWORD row = 0; row < height; ++row) {
    // Plane bits are only ever OR-ed in, so bits of the previous row would remain without this. It
    // also keeps the padding at 0.
    std::fill(line.begin(), line.end(), 0);
    const long y = static_cast<long>(height - 1 - row);
    for (DWORD x = 0; x < width; ++x) {
      const long px = static_cast<long>(x);
      if (bpp == 24) {
        const RGBQUAD c = image.BlindGetPixelColor(px, y, false);
        line[x] = c.rgbRed;
        line[bytes_per_line + x] = c.rgbGreen;
        line[2 * bytes_per_line + x] = c.rgbBlue;
        if (alpha) {
          line[3 * bytes_per_line + x] = image.AlphaGet(px, y);
        }
      } else if (bpp == 8) {
        line[x] = image.BlindGetPixelIndex(px, y);
      } else {
        const BYTE index = image.BlindGetPixelIndex(px, y);
        // Bit n of the index goes to plane n, leftmost pixel in the high bit: index 5 at x = 10
        // sets 0x20 in byte 1 of planes 0 and 2.
        for (int plane = 0; plane < planes; ++plane) {
          if ((index >> plane) & 1) {
            line[plane * bytes_per_line + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
          }
        }
      }
    }
    // Planes are encoded one at a time so that no run crosses from one into the next.
    for (int plane = 0; plane < planes; ++plane) {
      EncodeLine(&line[plane * bytes_per_line], bytes_per_line, file);
    }
  }
  // Must be the last thing in the file and always 256 entries long, since PcxReader looks for the
  // marker 769 bytes before the end.
  if (bpp == 8) {
    file.push_back(0x0C);
    for (int i = 0; i < 256; ++i) {
      const RGBQUAD c = image.GetPaletteColor(static_cast<BYTE>(i));
      file.push_back(c.rgbRed);
      file.push_back(c.rgbGreen);
      file.push_back(c.rgbBlue);
    }
  }
  return codec_io::WriteAll(out, file, image);
}
