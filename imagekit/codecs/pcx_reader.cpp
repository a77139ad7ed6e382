// Reads ZSoft PCX files.
#include <algorithm>
#include <vector>

#include "imagekit/codecs/byte_cursor.h"
#include "imagekit/codecs/pcx_codec.h"

namespace {

using codec_io::Cursor;
using codec_io::Fail;

constexpr size_t kPcxHeaderBytes = 128;
constexpr BYTE kPaletteMarker = 0x0C;

// Width and height are already worked out from the window corners, while the other fields are
// copied as stored. The struct owns nothing and is only valid while the buffer it was parsed from
// is alive and not resized.
struct PcxHeader {
  BYTE version;
  BYTE encoding;
  BYTE bits;
  long width;
  long height;
  WORD xdpi;
  WORD ydpi;
  // Points at byte 16 of the caller's buffer, where the sixteen red, green, blue triples start.
  const BYTE* palette16;
  BYTE planes;
  // Length of one plane's share of a scan line, padding included; a whole decoded line is this
  // times the planes.
  WORD bytes_per_line;
};

// Later code relies on this list: several planes occur only with 1-bit samples, where IndexAt
// gathers one bit from each, or with 8-bit samples, where StoreLine takes each plane as a colour
// channel.
bool Supported(BYTE bits, BYTE planes) {
  return (bits == 1 && planes >= 1 && planes <= 4) || (bits == 2 && planes == 1) ||
         (bits == 4 && planes == 1) || (bits == 8 && (planes == 1 || planes == 3 || planes == 4));
}

// Needs at least 68 bytes, as the last field read is the word at 66. The corners must be in order,
// which IsPcx has checked by then.
PcxHeader ParsePcxHeader(std::span<const BYTE> b) {
  auto word = [&](size_t at) { return static_cast<WORD>(b[at] | (b[at + 1] << 8)); };
  PcxHeader h{};
  h.version = b[1];
  h.encoding = b[2];
  h.bits = b[3];
  // The corners are inclusive, so 0 and 319 give 320. Widening to long first keeps the full range
  // of 65536 from wrapping to 0.
  h.width = static_cast<long>(word(8)) - word(4) + 1;
  h.height = static_cast<long>(word(10)) - word(6) + 1;
  h.xdpi = word(12);
  h.ydpi = word(14);
  h.palette16 = &b[16];
  h.planes = b[65];
  h.bytes_per_line = word(66);
  return h;
}

// Produces the decoded bytes of the file one scan line after the other; a run
// may go on into the next line, as some writers let it.
class LineDecoder {
 public:
  LineDecoder(Cursor& in, bool rle) : in_(in), rle_(rle) {}
  // Fills the whole line or returns false when the data runs out. The rest of an unfinished run
  // stays in run_ and value_ for the next call, so one decoder must serve the whole picture, with
  // lines asked for in order.
  bool Next(std::vector<BYTE>& line) {
    for (BYTE& out : line) {
      // Zero-length runs copy nothing: take packets until one gives a byte.
      while (run_ == 0) {
        const BYTE b = in_.U8();
        // Two set top bits mark a run whose length is in the low six: 0xC5 0x20 gives five bytes
        // of 0x20. Without run-length encoding every byte stands for itself, even those from 0xC0
        // up.
        if (rle_ && (b & 0xC0) == 0xC0) {
          run_ = b & 0x3F;
          value_ = in_.U8();
        } else {
          run_ = 1;
          value_ = b;
        }
        // Checked after both reads, so a run whose value byte is missing fails too.
        if (!in_.ok()) {
          return false;
        }
      }
      out = value_;
      --run_;
    }
    return true;
  }

 private:
  Cursor& in_;
  bool rle_;
  int run_ = 0;
  BYTE value_ = 0;
};

DWORD PictureBpp(const PcxHeader& h) {
  const bool rgb = h.bits == 8 && h.planes >= 3;
  // Anything between 1 and 8 bits becomes a 4-bit picture: one plane of 2 bits, or two to four
  // planes of 1 bit.
  return rgb ? 24 : (h.bits == 8 ? 8 : (h.bits * h.planes == 1 ? 1 : 4));
}

// Checks come before allocation, and their order matters: the line length test is only meaningful
// for a supported layout.
bool CreateFromHeader(const PcxHeader& h, size_t data_bytes, CxImage& image) {
  if (!Supported(h.bits, h.planes)) {
    return Fail(image, "PCX: unsupported number of planes or bits");
  }
  const DWORD line_bits = static_cast<DWORD>(h.width) * h.bits;
  // This is what keeps IndexAt and StoreLine inside the line buffer. Nine 1-bit pixels need 2
  // bytes in each plane; longer lines are accepted and the surplus is ignored.
  if (h.bytes_per_line < (line_bits + 7) / 8) {
    return Fail(image, "PCX: scan line shorter than the picture");
  }
  const size_t line_bytes = size_t{h.bytes_per_line} * h.planes;
  // A run packet gives at most 63 bytes: refuse data that cannot hold the
  // picture before making it.
  const std::uint64_t needed = std::uint64_t{line_bytes} * static_cast<std::uint64_t>(h.height);
  const std::uint64_t available = data_bytes;
  // A loose upper bound, as a run takes two bytes: 100 encoded bytes pass for up to 6300 decoded
  // ones. Data that passes can still run out in ReadLines.
  if ((h.encoding == 1 ? available * 63 : available) < needed) {
    return Fail(image, cximage_error::kTruncated);
  }
  const DWORD bpp = PictureBpp(h);
  if (!codec_io::CreatePicture(image, static_cast<std::uint64_t>(h.width),
                               static_cast<std::uint64_t>(h.height), bpp)) {
    return false;
  }
  // The alpha plane must exist before StoreLine sets values in it.
  if (h.planes == 4 && bpp == 24 && !image.AlphaCreate()) {
    return Fail(image, cximage_error::kTooLarge);
  }
  // The resolution is taken only when both values lie in 1 to 9999.
  if (h.xdpi > 0 && h.ydpi > 0 && h.xdpi < 10000 && h.ydpi < 10000) {
    image.SetXDPI(h.xdpi);
    image.SetYDPI(h.ydpi);
  }
  return true;
}

// 256 colours after the picture data for 8-bit files, else the sixteen of the
// header (plain black and white when a 1-bit header has none).
void SetPalette(const PcxHeader& h, std::span<const BYTE> file, CxImage& image) {
  const DWORD bpp = image.GetBpp();
  if (bpp == 8) {
    // The palette is found from the end of the file: one marker byte and 768 colour bytes. Zero
    // means there is no room for it behind the header; without the marker no colours are set here.
    const size_t at = file.size() >= kPcxHeaderBytes + 769 ? file.size() - 769 : 0;
    if (at > 0 && file[at] == kPaletteMarker) {
      for (int i = 0; i < 256; ++i) {
        const BYTE* p = &file[at + 1 + i * 3];
        image.SetPaletteColor(static_cast<BYTE>(i), p[0], p[1], p[2]);
      }
    }
  } else if (bpp <= 4) {
    const BYTE* p = h.palette16;
    // Only the first two colours are tested, the two a 1-bit picture uses. Black for both would
    // make it unreadable.
    const bool empty = std::all_of(p, p + 6, [](BYTE v) { return v == 0; });
    if (bpp == 1 && empty) {
      image.SetPaletteColor(0, 0, 0, 0);
      image.SetPaletteColor(1, 255, 255, 255);
    } else {
      for (DWORD i = 0; i < image.GetNumColors(); ++i) {
        image.SetPaletteColor(static_cast<BYTE>(i), p[i * 3], p[i * 3 + 1], p[i * 3 + 2]);
      }
    }
  }
}

// The palette index of pixel x in a decoded line of 1, 2 or 4-bit planes.
BYTE IndexAt(const PcxHeader& h, const std::vector<BYTE>& line, long x) {
  if (h.bits == 8) {
    return line[x];
  }
  // Packed pixels start at the high bits. With 2 bits, pixel 5 starts at bit 10, so it is in byte
  // 1 and the shift is 8 - 2 - 2 = 4.
  if (h.planes == 1) {
    const DWORD bit = static_cast<DWORD>(x) * h.bits;
    const int shift = 8 - h.bits - static_cast<int>(bit % 8);
    return static_cast<BYTE>((line[bit / 8] >> shift) & ((1 << h.bits) - 1));
  }
  // One bit from each plane, plane 0 the lowest.
  BYTE index = 0;
  for (int plane = 0; plane < h.planes; ++plane) {
    // The planes follow each other in the line, bytes_per_line apart. Pixel 10 is bit 5 of byte 1
    // in each plane.
    const BYTE byte = line[plane * size_t{h.bytes_per_line} + static_cast<size_t>(x) / 8];
    index |= static_cast<BYTE>(((byte >> (7 - x % 8)) & 1) << plane);
  }
  return index;
}

void StoreLine(const PcxHeader& h, const std::vector<BYTE>& line, long y, CxImage& image) {
  const bool rgb = image.GetBpp() == 24;
  const size_t bpl = h.bytes_per_line;
  for (long x = 0; x < h.width; ++x) {
    if (!rgb) {
      image.BlindSetPixelIndex(x, y, IndexAt(h, line, x));
      continue;
    }
    // The planes come as red, green, blue, but RGBQUAD is filled blue first.
    const RGBQUAD color{line[2 * bpl + x], line[bpl + x], line[x], 0};
    image.BlindSetPixelColor(x, y, color);
    if (h.planes == 4) {
      image.AlphaSet(x, y, line[3 * bpl + x]);
    }
  }
}

bool ReadLines(const PcxHeader& h, std::span<const BYTE> data, CxImage& image) {
  Cursor c(data);
  LineDecoder decoder(c, h.encoding == 1);
  std::vector<BYTE> line(size_t{h.bytes_per_line} * h.planes);
  for (long row = 0; row < h.height; ++row) {
    if (!decoder.Next(line)) {
      return false;
    }
    // The file starts with the top row, while row 0 of the picture is the bottom one: of 200 rows,
    // the first goes to y = 199.
    StoreLine(h, line, h.height - 1 - row, image);
  }
  return true;
}

}  // namespace

bool IsPcx(std::span<const BYTE> head) {
  // The first 16 bytes decide: manufacturer, version, encoding, bits and a
  // window whose corners are in order.
  if (head.size() < 16 || head[0] != 0x0A || head[2] > 1) {
    return false;
  }
  const BYTE version = head[1];
  if (version != 0 && version != 2 && version != 3 && version != 4 && version != 5) {
    return false;
  }
  auto word = [&](size_t at) { return head[at] | (head[at + 1] << 8); };
  const BYTE bits = head[3];
  return (bits == 1 || bits == 2 || bits == 4 || bits == 8) && word(8) >= word(4) &&
         word(10) >= word(6);
}

bool PcxReader::Read(CxFile& in, CxImage& image) {
  std::vector<BYTE> file;
  if (!codec_io::ReadRest(in, file, image)) {
    return false;
  }
  if (!IsPcx(file)) {
    return Fail(image, cximage_error::kUnknownFormat);
  }
  // IsPcx is content with 16 bytes, so the full header length has to be checked before parsing.
  if (file.size() < kPcxHeaderBytes) {
    return Fail(image, cximage_error::kTruncated);
  }
  const PcxHeader h = ParsePcxHeader(std::span<const BYTE>(file).first(kPcxHeaderBytes));
  if (!CreateFromHeader(h, file.size() - kPcxHeaderBytes, image)) {
    return false;
  }
  SetPalette(h, file, image);
  if (!ReadLines(h, std::span<const BYTE>(file).subspan(kPcxHeaderBytes), image)) {
    // The picture already exists and may be partly filled; it is dropped so that a failed read
    // leaves no half picture.
    image.Destroy();
    return Fail(image, cximage_error::kTruncated);
  }
  image.SetNumFrames(1);
  return true;
}
