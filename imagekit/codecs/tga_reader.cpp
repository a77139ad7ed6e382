// Reads Truevision TGA files.
#include <algorithm>
#include <vector>

#include "imagekit/codecs/byte_cursor.h"
#include "imagekit/codecs/sample_scale.h"
#include "imagekit/codecs/tga_codec.h"

namespace {

using codec_io::Cursor;
using codec_io::Fail;

constexpr size_t kTgaHeaderBytes = 18;

// Each run-length type is its plain type plus 8; LayoutOf relies on the run-length ones being the
// highest values.
enum TgaType : BYTE {
  kMapped = 1,
  kTrueColor = 2,
  kGrey = 3,
  kMappedRle = 9,
  kTrueColorRle = 10,
  kGreyRle = 11,
};

struct TgaHeader {
  BYTE id_length;
  BYTE map_type;
  BYTE type;
  WORD map_first;
  WORD map_length;
  BYTE map_bits;
  WORD width;
  WORD height;
  BYTE depth;
  BYTE descriptor;
};

// Needs at least 18 bytes, which both callers check. Words are little-endian and built byte by
// byte: 0x40, 0x01 gives 320. Bytes 8 to 11 are not kept.
TgaHeader ParseTgaHeader(std::span<const BYTE> b) {
  TgaHeader h{};
  h.id_length = b[0];
  h.map_type = b[1];
  h.type = b[2];
  h.map_first = static_cast<WORD>(b[3] | (b[4] << 8));
  h.map_length = static_cast<WORD>(b[5] | (b[6] << 8));
  h.map_bits = b[7];
  h.width = static_cast<WORD>(b[12] | (b[13] << 8));
  h.height = static_cast<WORD>(b[14] | (b[15] << 8));
  h.depth = b[16];
  h.descriptor = b[17];
  return h;
}

bool IsMapBits(BYTE bits) {
  return bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

// The header describes a picture this reader can decode.
bool Plausible(const TgaHeader& h) {
  // An empty picture, an unknown map type or either of the top two descriptor bits rules the
  // header out.
  if (h.width == 0 || h.height == 0 || h.map_type > 1 || (h.descriptor & 0xC0) != 0) {
    return false;
  }
  switch (h.type) {
    case kMapped:
    case kMappedRle:
      return h.map_type == 1 && h.depth == 8 && IsMapBits(h.map_bits) && h.map_length > 0;
    case kTrueColor:
    case kTrueColorRle:
      // These pictures don't use a map, but one that is present needs a valid entry size, or
      // ReadColorMap could not step over it to the pixels.
      return (h.depth == 15 || h.depth == 16 || h.depth == 24 || h.depth == 32) &&
             (h.map_type == 0 || IsMapBits(h.map_bits));
    case kGrey:
    case kGreyRle:
      return h.depth == 8 && (h.map_type == 0 || IsMapBits(h.map_bits));
    default:
      return false;
  }
}

// A 15/16/24/32-bit little-endian TGA colour (blue first).
RGBQUAD Color(const BYTE* p, int bytes) {
  // 15 and 16-bit colours both take two bytes, five bits a channel with blue lowest. The top bit
  // is ignored and the colour counts as opaque. 0x7C00 gives red 31, scaled to 255; a channel
  // value of 16 gives 132.
  if (bytes == 2) {
    const unsigned v = p[0] | (p[1] << 8);
    auto five = [](unsigned c) { return codec_io::ScaleSample(c, 31); };
    return RGBQUAD{five(v & 31), five((v >> 5) & 31), five((v >> 10) & 31), 255};
  }
  return RGBQUAD{p[0], p[1], p[2], static_cast<BYTE>(bytes == 4 ? p[3] : 255)};
}

// The colour map (also present, and skipped, in some true-colour files).
bool ReadColorMap(Cursor& c, const TgaHeader& h, std::vector<RGBQUAD>& map, CxImage& image) {
  if (h.map_type != 1) {
    return true;
  }
  // Rounds up to whole bytes, so a 15-bit entry takes 2.
  const int map_bytes = (h.map_bits + 7) / 8;
  // Taking the map also moves the cursor on to the pixel data, for pictures that use the map and
  // those that don't.
  const std::span<const BYTE> raw = c.Take(size_t{h.map_length} * map_bytes);
  if (!c.ok()) {
    return Fail(image, cximage_error::kTruncated);
  }
  map.resize(h.map_length);
  for (size_t i = 0; i < map.size(); ++i) {
    map[i] = Color(&raw[i * map_bytes], map_bytes);
  }
  return true;
}

// The picture's layout as the header gives it.
struct TgaLayout {
  bool mapped;
  bool grey;
  bool rle;
  int pixel_bytes;
  bool alpha;
  std::uint64_t pixels;
  DWORD bpp;
};

TgaLayout LayoutOf(const TgaHeader& h) {
  TgaLayout l{};
  l.mapped = h.type == kMapped || h.type == kMappedRle;
  l.grey = h.type == kGrey || h.type == kGreyRle;
  l.rle = h.type >= kMappedRle;
  l.pixel_bytes = (h.depth + 7) / 8;
  // The fourth byte is alpha only if the descriptor declares attribute bits; otherwise it is
  // ignored and no alpha plane is made.
  l.alpha = h.depth == 32 && (h.descriptor & 0x0F) != 0;
  l.pixels = std::uint64_t{h.width} * h.height;
  l.bpp = (l.mapped || l.grey) ? 8 : 24;
  return l;
}

bool CreateFromHeader(const TgaHeader& h, const TgaLayout& l, const std::vector<RGBQUAD>& map,
                      std::uint64_t data_bytes, CxImage& image) {
  // Enough data for the picture: raw pixels, or at least the shortest packets
  // (128 pixels per header byte and value) of a run-length picture.
  const std::uint64_t least =
      l.rle ? (l.pixels + 127) / 128 * (1 + l.pixel_bytes) : l.pixels * l.pixel_bytes;
  // For 300 pixels of 3 bytes, raw data needs 900 bytes, while run-length data needs at least 3
  // packets of 4 bytes, 12 in all.
  if (least > data_bytes) {
    return Fail(image, cximage_error::kTruncated);
  }
  if (!codec_io::CreatePicture(image, h.width, h.height, l.bpp)) {
    return false;
  }
  if (l.alpha && !image.AlphaCreate()) {
    return Fail(image, cximage_error::kTooLarge);
  }
  if (l.mapped) {
    for (int i = 0; i < 256; ++i) {
      // The map may start at a later index: with map_first 16, pixel value 20 takes entry 4.
      // Values the map doesn't cover become black.
      const int entry = i - h.map_first;
      RGBQUAD color =
          entry >= 0 && entry < static_cast<int>(map.size()) ? map[entry] : RGBQUAD{0, 0, 0, 0};
      // Color fills this byte with alpha or 255; palette entries are stored with 0 instead.
      color.rgbReserved = 0;
      image.SetPaletteColor(static_cast<BYTE>(i), color);
    }
  }  // grey pictures keep the grey ramp of a new 8-bit picture
  return true;
}

// Stores the pixels one after the other in the order the descriptor gives.
class PixelWriter {
 public:
  // Keeps references to the image and the layout, so both must outlive the writer.
  PixelWriter(const TgaHeader& h, const TgaLayout& l, CxImage& image)
      : image_(image),
        layout_(l),
        width_(h.width),
        height_(h.height),
        from_top_((h.descriptor & 0x20) != 0),
        from_right_((h.descriptor & 0x10) != 0) {}

  bool done() const { return index_ >= layout_.pixels; }
  std::uint64_t index() const { return index_; }

  // Takes the first byte of one pixel in file format. The caller must not call it once done() is
  // true, as the Blind setters get the computed place directly.
  void Put(const BYTE* p) {
    // The place follows from a running count: at a width of 320, pixel 325 is column 5 of row 1.
    // Runs may therefore cross from one row into the next.
    const DWORD col = static_cast<DWORD>(index_ % width_);
    const DWORD row = static_cast<DWORD>(index_ / width_);
    ++index_;
    const long x = static_cast<long>(from_right_ ? width_ - 1 - col : col);
    // Without the top-origin bit the file's first row is the bottom one, which is also the
    // picture's row 0, so only top-down files are flipped.
    const long y = static_cast<long>(from_top_ ? height_ - 1 - row : row);
    if (layout_.bpp == 8) {
      image_.BlindSetPixelIndex(x, y, p[0]);
      return;
    }
    const RGBQUAD color = Color(p, layout_.pixel_bytes);
    image_.BlindSetPixelColor(x, y, color);
    if (layout_.alpha) {
      image_.AlphaSet(x, y, color.rgbReserved);
    }
  }

 private:
  CxImage& image_;
  const TgaLayout& layout_;
  DWORD width_;
  DWORD height_;
  bool from_top_;
  bool from_right_;
  std::uint64_t index_ = 0;
};

void ReadRawPixels(Cursor& c, const TgaLayout& l, PixelWriter& out) {
  // CreateFromHeader has already checked that this many bytes remain, so the loop can index them
  // all.
  const std::span<const BYTE> raw = c.Take(l.pixels * l.pixel_bytes);
  for (std::uint64_t i = 0; i < l.pixels; ++i) {
    out.Put(&raw[i * l.pixel_bytes]);
  }
}

// Run and raw packets until the picture is full; false when the data ends
// first.
bool ReadRlePixels(Cursor& c, const TgaLayout& l, PixelWriter& out) {
  while (!out.done()) {
    const BYTE packet = c.U8();
    // The low seven bits hold the count less one and the top bit marks a run: 0x83 repeats one
    // value 4 times, 0x03 is followed by 4 separate values.
    const int count = (packet & 0x7F) + 1;
    const bool run = (packet & 0x80) != 0;
    const std::span<const BYTE> values = c.Take(size_t(run ? 1 : count) * l.pixel_bytes);
    if (!c.ok()) {
      return false;
    }
    // The last packet may reach past the end of the picture; its surplus pixels are dropped.
    for (int k = 0; k < count && !out.done(); ++k) {
      out.Put(&values[run ? 0 : k * l.pixel_bytes]);
    }
  }
  return true;
}

}  // namespace

bool IsTga(std::span<const BYTE> head) {
  if (head.size() < kTgaHeaderBytes) {
    return false;
  }
  const TgaHeader h = ParseTgaHeader(head);
  // A file of these types with an unknown descriptor or an attribute count
  // beyond the depth is not a TGA file in practice.
  const int attribute_bits = h.descriptor & 0x0F;
  // Stricter than Read, which asks only for Plausible: a 24-bit file declaring 8 attribute bits is
  // not recognised here, a 32-bit one is.
  return Plausible(h) && attribute_bits <= 8 && (h.depth == 32 || attribute_bits <= 1);
}

bool TgaReader::Read(CxFile& in, CxImage& image) {
  std::vector<BYTE> file;
  if (!codec_io::ReadRest(in, file, image)) {
    return false;
  }
  Cursor c(file);
  const std::span<const BYTE> head = c.Take(kTgaHeaderBytes);
  if (!c.ok()) {
    return Fail(image, cximage_error::kUnknownFormat);
  }
  const TgaHeader h = ParseTgaHeader(head);
  if (!Plausible(h)) {
    return Fail(image, "TGA: unsupported or corrupt header");
  }
  // A free-form identification field of this length sits between the header and the colour map.
  c.Skip(h.id_length);
  std::vector<RGBQUAD> map;
  const TgaLayout layout = LayoutOf(h);
  // The order matters: the map must be read first, so that remaining() counts only the bytes after
  // it.
  if (!ReadColorMap(c, h, map, image) || !CreateFromHeader(h, layout, map, c.remaining(), image)) {
    return false;
  }
  PixelWriter out(h, layout, image);
  if (!layout.rle) {
    ReadRawPixels(c, layout, out);
  } else if (!ReadRlePixels(c, layout, out)) {
    // The picture is only partly filled at this point, so it is dropped rather than handed back.
    image.Destroy();
    return Fail(image, cximage_error::kTruncated);
  }
  image.SetNumFrames(1);
  return true;
}
