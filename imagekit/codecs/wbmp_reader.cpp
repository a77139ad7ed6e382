// Reads wireless bitmaps (type 0).
#include <optional>
#include <vector>

#include "imagekit/codecs/byte_cursor.h"
#include "imagekit/codecs/wbmp_codec.h"

namespace {

using codec_io::Cursor;
using codec_io::Fail;

// A multi-byte integer (7 bits per byte, high bit = more follow); nothing
// beyond the kit's largest size is accepted.
std::optional<DWORD> MultiByte(Cursor& c) {
  DWORD value = 0;
  for (int i = 0; i < 5; ++i) {
    const BYTE b = c.U8();
    if (!c.ok()) {
      return std::nullopt;
    }
    value = (value << 7) | (b & 0x7F);
    if (value > CXIMAGE_MAX_DIMENSION) {
      return std::nullopt;
    }
    if ((b & 0x80) == 0) {
      return value;
    }
  }
  return std::nullopt;
}

struct WbmpHeader {
  DWORD width;
  DWORD height;
};

// Type 0 and a fixed header of 0 (no extension headers in type 0 files).
std::optional<WbmpHeader> ParseHeader(Cursor& c) {
  const std::optional<DWORD> type = MultiByte(c);
  if (!type || *type != 0 || c.U8() != 0 || !c.ok()) {
    return std::nullopt;
  }
  const std::optional<DWORD> width = MultiByte(c);
  const std::optional<DWORD> height = MultiByte(c);
  if (!width || !height || *width == 0 || *height == 0) {
    return std::nullopt;
  }
  return WbmpHeader{*width, *height};
}

}  // namespace

bool IsWbmp(std::span<const BYTE> head) {
  Cursor c(head);
  const std::optional<WbmpHeader> h = ParseHeader(c);
  if (!h) {
    return false;
  }
  // The head is the whole file when it is short: then its size must match.
  const std::uint64_t data = std::uint64_t{(h->width + 7) / 8} * h->height;
  return head.size() >= 64 || c.remaining() == data;
}

bool WbmpReader::Read(CxFile& in, CxImage& image) {
  std::vector<BYTE> file;
  if (!codec_io::ReadRest(in, file, image)) {
    return false;
  }
  Cursor c(file);
  const std::optional<WbmpHeader> h = ParseHeader(c);
  if (!h) {
    return Fail(image, cximage_error::kUnknownFormat);
  }
  const size_t row_bytes = (h->width + 7) / 8;
  if (std::uint64_t{row_bytes} * h->height > c.remaining()) {
    return Fail(image, cximage_error::kTruncated);
  }
  if (!codec_io::CreatePicture(image, h->width, h->height, 1)) {
    return false;
  }
  image.SetPaletteColor(0, 0, 0, 0);
  image.SetPaletteColor(1, 255, 255, 255);
  // Rows from the top, bits from the most significant: the kit's 1-bit rows
  // have the same bit order, so each row is a copy.
  for (DWORD row = 0; row < h->height; ++row) {
    const std::span<const BYTE> bits = c.Take(row_bytes);
    BYTE* dest = image.GetBits(h->height - 1 - row);
    std::copy(bits.begin(), bits.end(), dest);
    if (h->width % 8 != 0) {
      dest[row_bytes - 1] &= static_cast<BYTE>(0xFF << (8 - h->width % 8));
    }
  }
  image.SetNumFrames(1);
  return true;
}
