// Reads PGX files.
#include <optional>
#include <vector>

#include "imagekit/codecs/byte_cursor.h"
#include "imagekit/codecs/pgx_codec.h"
#include "imagekit/codecs/sample_scale.h"

namespace {

using codec_io::Cursor;
using codec_io::Fail;

bool IsBlank(int c) {
  return c == ' ' || c == '\t';
}

void SkipBlanks(Cursor& c) {
  while (IsBlank(c.Peek())) {
    c.U8();
  }
}

// Gives no value when there is no digit or more than nine; nine digits always fit a DWORD. The
// character after the number is left unread.
std::optional<DWORD> PgxNumber(Cursor& c) {
  SkipBlanks(c);
  DWORD value = 0;
  int digits = 0;
  while (c.Peek() >= '0' && c.Peek() <= '9') {
    value = value * 10 + static_cast<DWORD>(c.U8() - '0');
    if (++digits > 9) {
      return std::nullopt;
    }
  }
  return digits > 0 ? std::optional<DWORD>(value) : std::nullopt;
}

}  // namespace

bool IsPgx(std::span<const BYTE> head) {
  return head.size() >= 5 && head[0] == 'P' && head[1] == 'G' && IsBlank(head[2]) &&
         ((head[3] == 'M' && head[4] == 'L') || (head[3] == 'L' && head[4] == 'M'));
}

bool PgxReader::Read(CxFile& in, CxImage& image) {
  std::vector<BYTE> file;
  if (!codec_io::ReadRest(in, file, image)) {
    return false;
  }
  if (!IsPgx(file)) {
    return Fail(image, cximage_error::kUnknownFormat);
  }
  Cursor c(file);
  // Skips "PG" and the blank. M before L means big-endian samples; the second letter was checked
  // by IsPgx and is just consumed.
  c.Skip(3);
  const bool big_endian = c.U8() == 'M';
  c.U8();
  // "+" or "-" (signed samples), with blanks on either side; both optional.
  SkipBlanks(c);
  bool is_signed = false;
  if (c.Peek() == '+' || c.Peek() == '-') {
    is_signed = c.U8() == '-';
  }
  const std::optional<DWORD> depth = PgxNumber(c);
  const std::optional<DWORD> width = PgxNumber(c);
  const std::optional<DWORD> height = PgxNumber(c);
  SkipBlanks(c);
  if (c.Peek() == '\r') {
    c.U8();
  }
  // The missing values are tested before depth is dereferenced. Exactly one newline is consumed,
  // because the samples start right after it and may themselves look like blanks or line ends.
  if (!depth || !width || !height || *depth == 0 || *depth > 16 || c.U8() != '\n' || !c.ok()) {
    return Fail(image, "PGX: corrupt header");
  }
  const int sample_bytes = *depth <= 8 ? 1 : 2;
  if (!codec_io::SizeAllowed(image, *width, *height, 8)) {
    return Fail(image, cximage_error::kTooLarge);
  }
  // Both factors have at most nine digits, so even doubled for two-byte samples the product fits
  // 64 bits.
  const std::uint64_t samples = std::uint64_t{*width} * *height;
  if (samples * sample_bytes > c.remaining()) {
    return Fail(image, cximage_error::kTruncated);
  }
  if (!codec_io::CreatePicture(image, *width, *height, 8)) {
    return false;
  }
  const DWORD bits = *depth;
  // Doubles as the largest sample value: 12 bits give 0xFFF.
  const DWORD mask = (1u << bits) - 1;
  for (DWORD row = 0; row < *height; ++row) {
    const long y = static_cast<long>(*height - 1 - row);
    for (DWORD x = 0; x < *width; ++x) {
      DWORD v = sample_bytes == 1 ? c.U8() : (big_endian ? c.U16BE() : c.U16LE());
      // Drops bits above the depth, such as the extended sign of a negative sample, which would
      // otherwise exceed the range given to ScaleSample.
      v &= mask;
      if (is_signed) {  // two's complement: move the range to start at 0
        // Flipping the sign bit adds half the range: at 8 bits, -128 (0x80) becomes 0, 0 becomes
        // 128 and 127 becomes 255.
        v = (v ^ (1u << (bits - 1))) & mask;
      }
      image.BlindSetPixelIndex(static_cast<long>(x), y, codec_io::ScaleSample(v, mask));
    }
  }
  image.SetNumFrames(1);
  return true;
}
