// Reads Truevision TGA files.
#include <algorithm>
#include <vector>

#include "imagekit/codecs/byte_cursor.h"
#include "imagekit/codecs/tga_codec.h"

namespace {

using codec_io::Cursor;
using codec_io::Fail;

constexpr size_t kHeaderBytes = 18;

enum TgaType : BYTE {
  kMapped = 1,
  kTrueColor = 2,
  kGrey = 3,
  kMappedRle = 9,
  kTrueColorRle = 10,
  kGreyRle = 11,
};

struct Header {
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

Header ParseHeader(std::span<const BYTE> b) {
  Header h{};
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
bool Plausible(const Header& h) {
  if (h.width == 0 || h.height == 0 || h.map_type > 1 || (h.descriptor & 0xC0) != 0) {
    return false;
  }
  switch (h.type) {
    case kMapped:
    case kMappedRle:
      return h.map_type == 1 && h.depth == 8 && IsMapBits(h.map_bits) && h.map_length > 0;
    case kTrueColor:
    case kTrueColorRle:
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
  if (bytes == 2) {
    const unsigned v = p[0] | (p[1] << 8);
    auto five = [](unsigned c) { return static_cast<BYTE>((c << 3) | (c >> 2)); };
    return RGBQUAD{five(v & 31), five((v >> 5) & 31), five((v >> 10) & 31), 255};
  }
  return RGBQUAD{p[0], p[1], p[2], static_cast<BYTE>(bytes == 4 ? p[3] : 255)};
}

}  // namespace

bool IsTga(std::span<const BYTE> head) {
  if (head.size() < kHeaderBytes) {
    return false;
  }
  const Header h = ParseHeader(head);
  // A file of these types with an unknown descriptor or an attribute count
  // beyond the depth is not a TGA file in practice.
  const int attribute_bits = h.descriptor & 0x0F;
  return Plausible(h) && attribute_bits <= 8 && (h.depth == 32 || attribute_bits <= 1);
}

bool TgaReader::Read(CxFile& in, CxImage& image) {
  std::vector<BYTE> file;
  if (!codec_io::ReadRest(in, file, image)) {
    return false;
  }
  Cursor c(file);
  const std::span<const BYTE> head = c.Take(kHeaderBytes);
  if (!c.ok()) {
    return Fail(image, cximage_error::kUnknownFormat);
  }
  const Header h = ParseHeader(head);
  if (!Plausible(h)) {
    return Fail(image, "TGA: unsupported or corrupt header");
  }
  c.Skip(h.id_length);
  // The colour map (also present, and skipped, in some true-colour files).
  const int map_bytes = (h.map_bits + 7) / 8;
  std::vector<RGBQUAD> map;
  if (h.map_type == 1) {
    const std::span<const BYTE> raw = c.Take(size_t{h.map_length} * map_bytes);
    if (!c.ok()) {
      return Fail(image, cximage_error::kTruncated);
    }
    map.resize(h.map_length);
    for (size_t i = 0; i < map.size(); ++i) {
      map[i] = Color(&raw[i * map_bytes], map_bytes);
    }
  }
  const bool mapped = h.type == kMapped || h.type == kMappedRle;
  const bool grey = h.type == kGrey || h.type == kGreyRle;
  const bool rle = h.type >= kMappedRle;
  const int pixel_bytes = (h.depth + 7) / 8;
  const bool alpha = h.depth == 32 && (h.descriptor & 0x0F) != 0;
  const std::uint64_t pixels = std::uint64_t{h.width} * h.height;
  // Enough data for the picture: raw pixels, or at least the shortest packets
  // (128 pixels per header byte and value) of a run-length picture.
  const std::uint64_t least = rle ? (pixels + 127) / 128 * (1 + pixel_bytes) : pixels * pixel_bytes;
  if (least > c.remaining()) {
    return Fail(image, cximage_error::kTruncated);
  }
  const DWORD bpp = (mapped || grey) ? 8 : 24;
  if (!codec_io::CreatePicture(image, h.width, h.height, bpp)) {
    return false;
  }
  if (alpha && !image.AlphaCreate()) {
    return Fail(image, cximage_error::kTooLarge);
  }
  if (mapped) {
    for (int i = 0; i < 256; ++i) {
      const int entry = i - h.map_first;
      RGBQUAD color =
          entry >= 0 && entry < static_cast<int>(map.size()) ? map[entry] : RGBQUAD{0, 0, 0, 0};
      color.rgbReserved = 0;
      image.SetPaletteColor(static_cast<BYTE>(i), color);
    }
  }  // grey pictures keep the grey ramp of a new 8-bit picture

  const bool from_top = (h.descriptor & 0x20) != 0;
  const bool from_right = (h.descriptor & 0x10) != 0;
  const DWORD width = h.width;
  const DWORD height = h.height;
  std::uint64_t index = 0;
  auto put = [&](const BYTE* p) {
    const DWORD col = static_cast<DWORD>(index % width);
    const DWORD row = static_cast<DWORD>(index / width);
    ++index;
    const long x = static_cast<long>(from_right ? width - 1 - col : col);
    const long y = static_cast<long>(from_top ? height - 1 - row : row);
    if (bpp == 8) {
      image.BlindSetPixelIndex(x, y, p[0]);
      return;
    }
    const RGBQUAD color = Color(p, pixel_bytes);
    image.BlindSetPixelColor(x, y, color);
    if (alpha) {
      image.AlphaSet(x, y, color.rgbReserved);
    }
  };
  if (!rle) {
    const std::span<const BYTE> raw = c.Take(pixels * pixel_bytes);
    for (std::uint64_t i = 0; i < pixels; ++i) {
      put(&raw[i * pixel_bytes]);
    }
  } else {
    while (index < pixels) {
      const BYTE packet = c.U8();
      const int count = (packet & 0x7F) + 1;
      if (packet & 0x80) {
        const std::span<const BYTE> value = c.Take(pixel_bytes);
        if (!c.ok()) {
          break;
        }
        for (int k = 0; k < count && index < pixels; ++k) {
          put(value.data());
        }
      } else {
        const std::span<const BYTE> values = c.Take(size_t(count) * pixel_bytes);
        if (!c.ok()) {
          break;
        }
        for (int k = 0; k < count && index < pixels; ++k) {
          put(&values[k * pixel_bytes]);
        }
      }
    }
    if (index < pixels) {
      image.Destroy();
      return Fail(image, cximage_error::kTruncated);
    }
  }
  image.SetNumFrames(1);
  return true;
}
