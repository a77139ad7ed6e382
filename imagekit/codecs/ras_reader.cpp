// Reads Sun raster files.
#include <algorithm>
#include <vector>

#include "imagekit/codecs/byte_cursor.h"
#include "imagekit/codecs/ras_codec.h"

namespace {

using codec_io::Cursor;
using codec_io::Fail;

constexpr DWORD kMagic = 0x59A66A95;
enum RasType : DWORD { kOld = 0, kStandard = 1, kByteEncoded = 2, kRgb = 3 };
enum MapType : DWORD { kNoMap = 0, kEqualRgb = 1, kRawMap = 2 };

// Expands byte-encoded data (0x80 n v: n + 1 copies of v; 0x80 0: one 0x80)
// into out, stopping when out is full or the data ends.
size_t DecodeRle(Cursor& c, std::vector<BYTE>& out) {
  size_t n = 0;
  while (n < out.size() && !c.at_end()) {
    const BYTE b = c.U8();
    if (b != 0x80) {
      out[n++] = b;
      continue;
    }
    const BYTE count = c.U8();
    if (!c.ok()) {
      break;
    }
    if (count == 0) {
      out[n++] = 0x80;
      continue;
    }
    const BYTE value = c.U8();
    if (!c.ok()) {
      break;
    }
    const size_t run = std::min<size_t>(size_t{count} + 1, out.size() - n);
    std::fill_n(out.begin() + static_cast<long>(n), run, value);
    n += run;
  }
  return n;
}

struct RasHeader {
  DWORD width;
  DWORD height;
  DWORD depth;
  DWORD type;
  DWORD map_type;
  DWORD map_length;
};

bool ReadHeader(Cursor& c, RasHeader& h, CxImage& image) {
  if (c.U32BE() != kMagic) {
    return Fail(image, cximage_error::kUnknownFormat);
  }
  h.width = c.U32BE();
  h.height = c.U32BE();
  h.depth = c.U32BE();
  c.U32BE();  // data length: often 0 in old files, not needed
  h.type = c.U32BE();
  h.map_type = c.U32BE();
  h.map_length = c.U32BE();
  if (!c.ok()) {
    return Fail(image, cximage_error::kTruncated);
  }
  if ((h.depth != 1 && h.depth != 8 && h.depth != 24 && h.depth != 32) || h.type > kRgb ||
      h.map_type > kRawMap) {
    return Fail(image, "RAS: unsupported depth or type");
  }
  if (!codec_io::SizeAllowed(image, h.width, h.height, h.depth == 32 ? 24 : h.depth)) {
    return Fail(image, cximage_error::kTooLarge);
  }
  return true;
}

// Rows are padded to 16 bits.
size_t RowBytes(const RasHeader& h) {
  return ((size_t{h.width} * h.depth + 15) / 16) * 2;
}

// The pixel data, expanded when it is byte-encoded.
bool ReadPixelData(Cursor& c, const RasHeader& h, std::vector<BYTE>& pixels, CxImage& image) {
  const std::uint64_t data_bytes = std::uint64_t{RowBytes(h)} * h.height;
  const bool rle = h.type == kByteEncoded;
  // Three encoded bytes give at most 256: the data must be able to hold the
  // picture before it is made.
  if ((rle ? std::uint64_t{c.remaining()} * 86 : c.remaining()) < data_bytes) {
    return Fail(image, cximage_error::kTruncated);
  }
  if (rle) {
    pixels.resize(static_cast<size_t>(data_bytes));
    if (DecodeRle(c, pixels) < pixels.size()) {
      return Fail(image, cximage_error::kTruncated);
    }
  } else {
    const std::span<const BYTE> raw = c.Take(static_cast<size_t>(data_bytes));
    pixels.assign(raw.begin(), raw.end());
  }
  return true;
}

void SetPalette(const RasHeader& h, std::span<const BYTE> map, CxImage& image) {
  const DWORD entries = h.map_type == kEqualRgb ? h.map_length / 3 : 0;
  if (entries > 0) {
    for (DWORD i = 0; i < image.GetNumColors(); ++i) {
      if (i < entries) {
        image.SetPaletteColor(static_cast<BYTE>(i), map[i], map[entries + i], map[2 * entries + i]);
      } else {
        image.SetPaletteColor(static_cast<BYTE>(i), 0, 0, 0);
      }
    }
  } else if (h.depth == 1) {  // monochrome without a map: 1 is black
    image.SetPaletteColor(0, 255, 255, 255);
    image.SetPaletteColor(1, 0, 0, 0);
  }  // 8-bit without a map keeps the grey ramp
}

// 24 and 32-bit rows (blue first, or red first in RGB files; 32-bit pixels
// lead with an alpha or pad byte). True when any alpha is not 0.
bool StoreColourRow(const RasHeader& h, const BYTE* src, long y, CxImage& image) {
  const bool rgb_order = h.type == kRgb;
  const int step = static_cast<int>(h.depth / 8);
  bool any_alpha = false;
  for (DWORD x = 0; x < h.width; ++x) {
    const BYTE* p = src + size_t{x} * step + (h.depth == 32 ? 1 : 0);
    const RGBQUAD color = rgb_order ? RGBQUAD{p[2], p[1], p[0], 0} : RGBQUAD{p[0], p[1], p[2], 0};
    image.BlindSetPixelColor(static_cast<long>(x), y, color);
    if (h.depth == 32) {
      image.AlphaSet(static_cast<long>(x), y, p[-1]);
      any_alpha = any_alpha || p[-1] != 0;
    }
  }
  return any_alpha;
}

bool StorePixels(const RasHeader& h, const std::vector<BYTE>& pixels, CxImage& image) {
  const DWORD bpp = h.depth == 32 ? 24 : h.depth;
  const size_t row_bytes = RowBytes(h);
  bool any_alpha = false;
  if (h.depth == 32 && !image.AlphaCreate()) {
    return Fail(image, cximage_error::kTooLarge);
  }
  for (DWORD row = 0; row < h.height; ++row) {
    const BYTE* src = &pixels[row * row_bytes];
    const long y = static_cast<long>(h.height - 1 - row);
    if (bpp <= 8) {
      std::copy(src, src + (size_t{h.width} * bpp + 7) / 8, image.GetBits(static_cast<DWORD>(y)));
      continue;
    }
    any_alpha |= StoreColourRow(h, src, y, image);
  }
  // Most 32-bit files carry a pad byte of 0, not alpha.
  if (h.depth == 32 && !any_alpha) {
    image.AlphaDelete();
  }
  if (bpp == 1 && h.width % 8 != 0) {
    for (DWORD y = 0; y < h.height; ++y) {
      image.GetBits(y)[(h.width + 7) / 8 - 1] &= static_cast<BYTE>(0xFF << (8 - h.width % 8));
    }
  }
  return true;
}

}  // namespace

bool IsRas(std::span<const BYTE> head) {
  return head.size() >= 4 && head[0] == 0x59 && head[1] == 0xA6 && head[2] == 0x6A &&
         head[3] == 0x95;
}

bool RasReader::Read(CxFile& in, CxImage& image) {
  std::vector<BYTE> file;
  if (!codec_io::ReadRest(in, file, image)) {
    return false;
  }
  Cursor c(file);
  RasHeader h{};
  if (!ReadHeader(c, h, image)) {
    return false;
  }
  const std::span<const BYTE> map = c.Take(h.map_length);
  if (!c.ok()) {
    return Fail(image, cximage_error::kTruncated);
  }
  std::vector<BYTE> pixels;
  if (!ReadPixelData(c, h, pixels, image) ||
      !codec_io::CreatePicture(image, h.width, h.height, h.depth == 32 ? 24 : h.depth)) {
    return false;
  }
  if (h.depth <= 8) {
    SetPalette(h, map, image);
  }
  if (!StorePixels(h, pixels, image)) {
    return false;
  }
  image.SetNumFrames(1);
  return true;
}
