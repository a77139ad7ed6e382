// Reads icon and cursor files.
#include <cstring>
#include <vector>

#include "imagekit/codecs/byte_cursor.h"
#include "imagekit/codecs/ico_codec.h"
#include "imagekit/codecs/png_codec.h"
#include "imagekit/xmemfile.h"

namespace {

using codec_io::Fail;

// Turns one picture of an icon or cursor file into a CxImage. IsIco judges a file by its first 22
// bytes, while IcoReader::Read loads the whole directory, picks the entry that image.GetFrame()
// asks for and loads that entry's bytes. PNG data goes to PngReader; anything else goes to
// ReadBitmapEntry, which takes the bitmap apart by hand. Cursor details and the frame count are
// set only after the picture has decoded.
constexpr WORD kIcon = 1;
constexpr WORD kCursor = 2;
constexpr size_t kEntrySize = 16;

WORD Word(const BYTE* p) {
  return static_cast<WORD>(p[0] | (p[1] << 8));
}
DWORD Dword(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
         (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24);
}

// Data must start at the bitmap header, as there is no file header in front of it. Colour rows,
// mask rows and image rows share one order, so row y is copied to row y without flipping.
bool ReadBitmapEntry(std::span<const BYTE> data, CxImage& image) {
  if (data.size() < sizeof(BITMAPINFOHEADER)) {
    return Fail(image, cximage_error::kTruncated);
  }
  const DWORD header_size = Dword(data.data());
  const auto width = static_cast<std::int32_t>(Dword(data.data() + 4));
  const auto double_height = static_cast<std::int32_t>(Dword(data.data() + 8));
  const WORD bpp = Word(data.data() + 14);
  const DWORD compression = Dword(data.data() + 16);
  const DWORD colors_used = Dword(data.data() + 32);
  // These limits also keep the size arithmetic below small. The height counts colour rows and mask
  // rows together, so 2048 here means at most 1024 picture rows.
  if (header_size < 40 || header_size > data.size() || width <= 0 || width > 1024 ||
      double_height <= 0 || double_height > 2048 || compression != BI_RGB ||
      !(bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || bpp == 32)) {
    return Fail(image, "ICO: unsupported picture");
  }
  const DWORD w = static_cast<DWORD>(width);
  const DWORD h = static_cast<DWORD>(double_height) / 2;
  if (h == 0) {
    return Fail(image, "ICO: unsupported picture");
  }
  const DWORD max_colors = bpp <= 8 ? (1u << bpp) : 0;
  // A count of zero stands for the full palette, so a 4-bit picture then has 16 entries.
  const DWORD colors = bpp <= 8 ? (colors_used != 0 ? colors_used : max_colors) : 0;
  if (colors > max_colors) {
    return Fail(image, "ICO: invalid palette size");
  }
  const size_t palette_at = header_size;
  const size_t xor_at = palette_at + colors * 4;
  // Rows are padded to 32 bits. At 17 pixels and 4 bits, 68 bits round up to 96, giving 12 bytes;
  // the mask row of the same picture takes 4.
  const size_t xor_row = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
  const size_t and_row = ((static_cast<size_t>(w) + 31) / 32) * 4;
  const size_t and_at = xor_at + xor_row * h;
  // The palette and colour rows both end by and_at, so this one check covers every read from them.
  if (and_at > data.size()) {
    return Fail(image, cximage_error::kTruncated);
  }
  // 32-bit pictures may come without a mask.
  const bool has_mask = and_at + and_row * h <= data.size();
  if (!has_mask && bpp != 32) {
    return Fail(image, cximage_error::kTruncated);
  }
  // A 32-bit picture becomes 24-bit colour, with its fourth byte moved to the alpha plane.
  if (image.Create(w, h, bpp <= 8 ? bpp : 24, CXIMAGE_FORMAT_ICO) == nullptr) {
    return false;
  }
  for (DWORD i = 0; i < colors; ++i) {
    const BYTE* e = data.data() + palette_at + i * 4;
    image.SetPaletteColor(static_cast<BYTE>(i), e[2], e[1], e[0]);
  }
  image.AlphaCreate();
  bool any_alpha = false;
  for (DWORD y = 0; y < h; ++y) {
    const BYTE* src = data.data() + xor_at + xor_row * y;
    BYTE* dst = image.GetBits(y);
    BYTE* alpha = image.AlphaGetPointer(0, static_cast<long>(y));
    if (bpp == 32) {
      for (DWORD x = 0; x < w; ++x) {
        dst[x * 3] = src[x * 4];
        dst[x * 3 + 1] = src[x * 4 + 1];
        dst[x * 3 + 2] = src[x * 4 + 2];
        alpha[x] = src[x * 4 + 3];
        // Stays false for every depth but 32, which sends those pictures to the mask below.
        any_alpha |= alpha[x] != 0;
      }
    } else {
      std::memcpy(dst, src, image.GetEffWidth());
    }
  }
  // A 32-bit picture whose fourth bytes are all zero would come out invisible, so its alpha is
  // taken as unused. If it has no mask either, the loop is skipped and the alpha plane is dropped,
  // leaving it opaque.
  if (!any_alpha) {
    // The mask decides: bit 1 is transparent.
    bool any_transparent = false;
    for (DWORD y = 0; y < h && has_mask; ++y) {
      const BYTE* mask = data.data() + and_at + and_row * y;
      BYTE* alpha = image.AlphaGetPointer(0, static_cast<long>(y));
      for (DWORD x = 0; x < w; ++x) {
        // The leftmost pixel is the highest bit: x = 10 reads byte 1, bit 5.
        const bool transparent = (mask[x >> 3] >> (7 - (x & 7))) & 1;
        alpha[x] = transparent ? 0 : 255;
        any_transparent |= transparent;
      }
    }
    if (!any_transparent) {
      image.AlphaDelete();
    }
  }
  return true;
}

}  // namespace

bool IsIco(std::span<const BYTE> head) {
  if (head.size() < 6 + kEntrySize) {
    return false;
  }
  const WORD type = Word(head.data() + 2);
  const WORD count = Word(head.data() + 4);
  if (Word(head.data()) != 0 || (type != kIcon && type != kCursor) || count == 0) {
    return false;
  }
  // The first entry: reserved byte zero, a size and an offset past the
  // directory; icons also name plausible planes and depth.
  const BYTE* entry = head.data() + 6;
  const WORD planes = Word(entry + 4);
  const WORD bits = Word(entry + 6);
  const bool plausible_depth = planes <= 1 && (bits == 0 || bits == 1 || bits == 4 || bits == 8 ||
                                               bits == 16 || bits == 24 || bits == 32);
  // With three entries the first picture cannot start before byte 54. For cursors the two words
  // tested as planes and depth hold the hot spot, so they may have any value.
  return entry[3] == 0 && Dword(entry + 8) > 0 && Dword(entry + 12) >= 6 + kEntrySize * count &&
         (type == kCursor || plausible_depth);
}

bool IcoReader::Read(CxFile& in, CxImage& image) {
  const std::int64_t file_size = in.Size();
  BYTE dir[6];
  if (!in.ReadExact(dir, sizeof(dir)) || Word(dir) != 0) {
    return Fail(image, cximage_error::kUnknownFormat);
  }
  const WORD type = Word(dir + 2);
  const WORD count = Word(dir + 4);
  if ((type != kIcon && type != kCursor) || count == 0) {
    return Fail(image, cximage_error::kUnknownFormat);
  }
  const long frame = image.GetFrame();
  if (frame >= count) {
    return Fail(image, "ICO: no such picture");
  }
  // The negative size is ruled out first, because the cast would turn it into a huge number.
  // Checking the count against the file size comes before the allocation, so a short file cannot
  // ask for a large directory.
  if (file_size < 0 || kEntrySize * count > static_cast<std::uint64_t>(file_size) - sizeof(dir)) {
    return Fail(image, cximage_error::kTruncated);
  }
  std::vector<BYTE> entries(kEntrySize * count);
  if (!in.ReadExact(entries.data(), entries.size())) {
    return Fail(image, cximage_error::kTruncated);
  }
  const BYTE* entry = entries.data() + kEntrySize * static_cast<size_t>(frame);
  const DWORD size = Dword(entry + 8);
  const DWORD offset = Dword(entry + 12);
  // Comparing size with what remains after offset avoids adding the two, which could wrap in 32
  // bits.
  if (size < 8 || file_size < 0 || offset > file_size ||
      size > static_cast<std::uint64_t>(file_size) - offset) {
    return Fail(image, cximage_error::kTruncated);
  }
  std::vector<BYTE> data(size);
  if (!in.Seek(offset, SEEK_SET) || !in.ReadExact(data.data(), data.size())) {
    return Fail(image, cximage_error::kTruncated);
  }
  bool ok;
  if (IsPng(data)) {
    CxMemFile png(std::span<const BYTE>(data.data(), data.size()));
    PngReader reader;
    ok = reader.Read(png, image);
    // Replaces whatever type the PNG reader set, since the picture came from an icon file.
    image.SetType(CXIMAGE_FORMAT_ICO);
  } else {
    ok = ReadBitmapEntry(data, image);
  }
  if (!ok) {
    return false;
  }
  // Words 4 and 6 of the entry are the hot spot only in a cursor; in an icon they are planes and
  // depth, so they are left alone.
  if (type == kCursor) {
    image.SetCodecOption(cximage_option::kIcoCursor, CXIMAGE_FORMAT_ICO);
    image.SetOffset(Word(entry + 4), Word(entry + 6));
  }
  image.SetNumFrames(count);
  image.SetFrame(frame);
  return true;
}
