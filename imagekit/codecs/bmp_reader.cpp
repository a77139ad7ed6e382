// Reads Windows and OS/2 bitmap files.
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "imagekit/codecs/bmp_codec.h"
#include "imagekit/codecs/byte_cursor.h"
#include "imagekit/codecs/sample_scale.h"

namespace {

using codec_io::Fail;

constexpr WORD kBmpMagic = 0x4D42;  // "BM"
// Two bytes give up to 255 pixels, or 127.5 a byte, rounded up so that CheckPixelData does not
// refuse data made of full runs.
constexpr std::uint64_t kRlePixelsPerByte = 128;

// Puts the value together byte by byte, so neither the alignment of `p` nor the byte order of the
// machine matters. The bytes 28 00 00 00 (hex) give 40.
DWORD LittleDword(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
         (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24);
}

// One channel of a bit-field pixel scaled to 0..255.
BYTE MaskedChannel(DWORD pixel, DWORD mask) {
  // A zero mask has 32 trailing zeros, and shifting a DWORD by 32 is undefined, so an absent
  // channel leaves here as 0.
  if (mask == 0) {
    return 0;
  }
  // The mask 0x03E0 gives shift 5 and a largest value of 31, so the pixel 0x03E0 yields 31 of 31,
  // the full channel.
  const int shift = std::countr_zero(mask);
  const DWORD bits = mask >> shift;
  const DWORD value = (pixel & mask) >> shift;
  return codec_io::ScaleSample(value, bits);
}

// Expands RLE8/RLE4 data into the picture's index rows (bottom-up). Stops at
// the end of the data or of the picture without touching anything outside.
void DecodeRle(std::span<const BYTE> data, CxImage& image, bool rle4) {
  const long width = static_cast<long>(image.GetWidth());
  const long height = static_cast<long>(image.GetHeight());
  long x = 0;
  long y = 0;
  size_t i = 0;
  // Moves x on even when nothing is written, so the position follows the data and not the pixels
  // stored.
  auto put = [&](BYTE index) {
    if (x < width && y < height) {
      image.BlindSetPixelIndex(x, y, index);
    }
    ++x;
  };
  // Each code takes two bytes, so a single byte left at the end is ignored.
  while (i + 1 < data.size() && y < height) {
    const BYTE count = data[i];
    const BYTE value = data[i + 1];
    i += 2;
    if (count > 0) {
      // An RLE4 run alternates the two halves of its byte, the high one first: count 5 with 0x12
      // gives 1, 2, 1, 2, 1. A run that passes the right edge is cut there and does not wrap into
      // the next row.
      for (int k = 0; k < count && x < width; ++k) {
        put(rle4 ? static_cast<BYTE>((k & 1) ? (value & 0x0F) : (value >> 4)) : value);
      }
      continue;
    }
    switch (value) {
      case 0:  // end of line
        x = 0;
        ++y;
        break;
      case 1:  // end of bitmap
        return;
      case 2:  // delta
        if (i + 1 >= data.size()) {
          return;
        }
        // A delta may carry x or y outside the picture. The runs then write nothing while x is too
        // large, and the loop ends once y reaches the height.
        x += data[i];
        y += data[i + 1];
        i += 2;
        break;
      default: {  // absolute run of `value` pixels, padded to a word
        // RLE4 packs two pixels in a byte, rounded up: 5 pixels take 3 bytes, and the padding
        // below makes that 4.
        const size_t bytes = rle4 ? (value + 1u) / 2u : value;
        // The whole run must be present before any of it is read, as the loop below indexes up to
        // i + bytes - 1.
        if (i + bytes > data.size()) {
          return;
        }
        for (int k = 0; k < value; ++k) {
          const BYTE b = rle4 ? data[i + k / 2] : data[i + k];
          if (x >= width) {
            break;
          }
          put(rle4 ? static_cast<BYTE>((k & 1) ? (b & 0x0F) : (b >> 4)) : b);
        }
        // Skips the full run even when its pixels were cut at the edge, so that the next code is
        // read from the right place.
        i += bytes + (bytes & 1);
        break;
      }
    }
  }
}

// What the file and info headers say about the picture.
struct BmpHeader {
  DWORD pixel_offset = 0;
  DWORD header_size = 0;
  bool core = false;  // the 12-byte OS/2 header
  long width = 0;
  long height = 0;
  bool top_down = false;
  DWORD bpp = 0;
  DWORD compression = BI_RGB;
  DWORD colors_used = 0;
  long x_ppm = 0;
  long y_ppm = 0;
  DWORD masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  // Set only when the compression fits the depth, so the later steps can test this flag alone.
  bool rle4 = false;
  bool rle8 = false;
  bool bitfields = false;
  std::uint64_t row_bytes = 0;
  std::uint64_t available = 0;  // bytes from the pixel data to the end of the file
};

// The info header's fields, in its 12-byte or its longer forms.
void ParseInfoHeader(const BYTE* raw, BmpHeader& h) {
  // Offsets count from the start of the info header. Its first four bytes, the size, were already
  // read and stay 0 in `raw`.
  h.core = h.header_size == 12;
  if (h.core) {
    h.width = raw[4] | (raw[5] << 8);
    h.height = static_cast<std::int16_t>(raw[6] | (raw[7] << 8));
    h.bpp = raw[10] | (raw[11] << 8);
  } else {
    h.width = static_cast<std::int32_t>(LittleDword(raw + 4));
    h.height = static_cast<std::int32_t>(LittleDword(raw + 8));
    h.bpp = raw[14] | (raw[15] << 8);
    h.compression = LittleDword(raw + 16);
    h.x_ppm = static_cast<std::int32_t>(LittleDword(raw + 24));
    h.y_ppm = static_cast<std::int32_t>(LittleDword(raw + 28));
    h.colors_used = LittleDword(raw + 32);
  }
  if (h.header_size >= 52) {
    h.masks[0] = LittleDword(raw + 40);
    h.masks[1] = LittleDword(raw + 44);
    h.masks[2] = LittleDword(raw + 48);
  }
  if (h.header_size >= 56) {
    h.masks[3] = LittleDword(raw + 52);
  }
  // A negative height means that the rows are stored from the top. The sign moves into the flag,
  // and ReadRows uses that to place the rows.
  h.top_down = h.height < 0;
  if (h.top_down) {
    h.height = -h.height;
  }
}

// The masks of bit-field pictures (after a 40-byte header) or the defaults of
// 16 and 32-bit pictures without them.
bool ReadMasks(CxFile& in, CxImage& image, BmpHeader& h) {
  if (h.bitfields && h.header_size == 40) {
    BYTE m[12];
    if (!in.ReadExact(m, sizeof(m))) {
      return Fail(image, cximage_error::kTruncated);
    }
    h.masks[0] = LittleDword(m);
    h.masks[1] = LittleDword(m + 4);
    h.masks[2] = LittleDword(m + 8);
  }
  // Without bit-fields these defaults replace any masks that a longer header gave: 5 bits a
  // channel at 16 bits, and a byte each at 32, with the fourth as alpha.
  if (!h.bitfields) {
    if (h.bpp == 16) {
      h.masks[0] = 0x7C00, h.masks[1] = 0x03E0, h.masks[2] = 0x001F, h.masks[3] = 0;
    } else if (h.bpp == 32) {
      h.masks[0] = 0x00FF0000, h.masks[1] = 0x0000FF00, h.masks[2] = 0x000000FF;
      h.masks[3] = 0xFF000000;
    }
  }
  return true;
}

// Leaves the file just after the header and any masks that follow it, which is where ReadPalette
// starts to read.
bool ReadHeader(CxFile& in, CxImage& image, BmpHeader& h) {
  BYTE file_header[14];
  if (!in.ReadExact(file_header, sizeof(file_header)) ||
      (file_header[0] | (file_header[1] << 8)) != kBmpMagic) {
    return Fail(image, cximage_error::kUnknownFormat);
  }
  h.pixel_offset = LittleDword(file_header + 10);
  if (!in.ReadDword(h.header_size)) {
    return Fail(image, cximage_error::kTruncated);
  }
  // These limits keep the read below inside the 124 bytes of `raw` and its length from wrapping
  // below zero.
  if (h.header_size < 12 || h.header_size > 124) {
    return Fail(image, "BMP: unsupported header");
  }
  // Zeroed so that fields beyond a short header read as 0, which for the compression means BI_RGB.
  BYTE raw[124] = {};
  if (!in.ReadExact(raw + 4, h.header_size - 4)) {
    return Fail(image, cximage_error::kTruncated);
  }
  ParseInfoHeader(raw, h);
  if (h.width <= 0 || h.height <= 0 || h.width > static_cast<long>(CXIMAGE_MAX_DIMENSION) ||
      h.height > static_cast<long>(CXIMAGE_MAX_DIMENSION)) {
    return Fail(image, "BMP: invalid image size");
  }
  const DWORD bpp = h.bpp;
  // RLE8 data at 4 bits, for example, sets none of the three flags and is refused by the test
  // below.
  h.rle8 = h.compression == BI_RLE8 && bpp == 8;
  h.rle4 = h.compression == BI_RLE4 && bpp == 4;
  h.bitfields = h.compression == BI_BITFIELDS && (bpp == 16 || bpp == 32);
  if (!(h.compression == BI_RGB || h.rle8 || h.rle4 || h.bitfields) ||
      !(bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32) ||
      ((h.rle4 || h.rle8) && h.top_down)) {
    return Fail(image, "BMP: unsupported compression or depth");
  }
  return ReadMasks(in, image, h);
}

bool ReadPalette(CxFile& in, CxImage& image, const BmpHeader& h, std::vector<RGBQUAD>& palette) {
  const DWORD max_colors = h.bpp <= 8 ? (1u << h.bpp) : 0;
  // A count of 0 stands for the full palette, 16 colours at 4 bits. Deeper pictures read no
  // palette here, and the later seek passes over one if present.
  const DWORD ncolors = h.bpp <= 8 ? (h.colors_used != 0 ? h.colors_used : max_colors) : 0;
  if (ncolors > 256) {
    return Fail(image, "BMP: invalid palette size");
  }
  palette.resize(ncolors);
  // The 12-byte header goes with three-byte entries, without the reserved byte.
  const size_t entry = h.core ? 3 : 4;
  for (DWORD i = 0; i < ncolors; ++i) {
    BYTE e[4] = {0, 0, 0, 0};
    if (!in.ReadExact(e, entry)) {
      return Fail(image, cximage_error::kTruncated);
    }
    palette[i] = {e[0], e[1], e[2], 0};
  }
  return true;
}

// The pixel data's offset and, for uncompressed pictures, its size against
// the file.
bool CheckPixelData(CxFile& in, CxImage& image, BmpHeader& h) {
  const std::int64_t file_size = in.Size();
  // Rows are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, which become 8 words or 32
  // bytes.
  h.row_bytes = ((static_cast<std::uint64_t>(h.width) * h.bpp + 31) / 32) * 4;
  // An offset beyond the end must be refused first, or the unsigned subtraction below would wrap
  // to a huge size.
  if (h.pixel_offset < 14 + h.header_size || (file_size >= 0 && h.pixel_offset > file_size)) {
    return Fail(image, "BMP: invalid pixel data offset");
  }
  h.available = file_size >= 0 ? static_cast<std::uint64_t>(file_size) - h.pixel_offset : 0;
  if (!h.rle4 && !h.rle8 && h.row_bytes * h.height > h.available) {
    return Fail(image, cximage_error::kTruncated);
  }
  // A run of two bytes gives at most 255 pixels: compressed data must be able
  // to cover the picture before it is made.
  if ((h.rle4 || h.rle8) &&
      static_cast<std::uint64_t>(h.width) * h.height > h.available * kRlePixelsPerByte) {
    return Fail(image, cximage_error::kTruncated);
  }
  return true;
}

bool ReadRlePixels(CxFile& in, CxImage& image, const BmpHeader& h) {
  // Checked before the buffer is made, because its size comes from the file's length and not from
  // the picture's.
  if (h.available > image.GetMaxMemory()) {
    return Fail(image, cximage_error::kTooLarge);
  }
  std::vector<BYTE> data(static_cast<size_t>(h.available));
  const size_t got = in.Read(data.data(), 1, data.size());
  // A short read is no error here: the buffer shrinks to what arrived and DecodeRle stops at its
  // end.
  data.resize(got);
  DecodeRle(data, image, h.rle4);
  image.SetNumFrames(1);
  return true;
}

// One row of 16 or 32-bit bit-field pixels into 24-bit colour and alpha.
bool UnpackMaskedRow(const BmpHeader& h, const std::vector<BYTE>& row, BYTE* dst, BYTE* alpha) {
  bool any_alpha = false;
  for (long x = 0; x < h.width; ++x) {
    DWORD pixel = h.bpp == 16 ? static_cast<DWORD>(row[x * 2] | (row[x * 2 + 1] << 8))
                              : LittleDword(row.data() + x * 4);
    // The picture stores blue first while the masks start with red, hence the reversed indices.
    dst[x * 3] = MaskedChannel(pixel, h.masks[2]);
    dst[x * 3 + 1] = MaskedChannel(pixel, h.masks[1]);
    dst[x * 3 + 2] = MaskedChannel(pixel, h.masks[0]);
    if (alpha != nullptr) {
      alpha[x] = MaskedChannel(pixel, h.masks[3]);
      any_alpha |= alpha[x] != 0;
    }
  }
  return any_alpha;
}

bool ReadRows(CxFile& in, CxImage& image, const BmpHeader& h) {
  std::vector<BYTE> row(static_cast<size_t>(h.row_bytes));
  bool any_alpha = false;
  if (h.bpp == 32 && h.masks[3] != 0) {
    image.AlphaCreate();
  }
  for (long r = 0; r < h.height; ++r) {
    if (!in.ReadExact(row.data(), row.size())) {
      return Fail(image, cximage_error::kTruncated);
    }
    // In a top-down file of 4 rows the first one goes to y = 3, since row 0 of the picture is the
    // bottom one.
    const DWORD y = static_cast<DWORD>(h.top_down ? h.height - 1 - r : r);
    BYTE* dst = image.GetBits(y);
    if (h.bpp <= 8 || (h.bpp == 24)) {
      // At these depths the picture has the same bit depth as the file, so the row is copied
      // without conversion.
      std::memcpy(dst, row.data(), image.GetEffWidth());
      continue;
    }
    any_alpha |= UnpackMaskedRow(h, row, dst, image.AlphaGetPointer(0, static_cast<long>(y)));
  }
  // Most 32-bit files leave the fourth byte 0: that is no alpha at all.
  if (image.AlphaIsValid() && !any_alpha) {
    image.AlphaDelete();
  }
  return true;
}

}  // namespace

// Needs 18 bytes to reach the size field after the 14-byte file header. Checking for known header
// sizes makes a chance "BM" at the start of another file less likely to pass.
bool IsBmp(std::span<const BYTE> head) {
  if (head.size() < 18 || head[0] != 'B' || head[1] != 'M') {
    return false;
  }
  const DWORD header_size = LittleDword(head.data() + 14);
  return header_size == 12 || header_size == 40 || header_size == 52 || header_size == 56 ||
         header_size == 64 || header_size == 108 || header_size == 124;
}

// Header, palette and size checks come before Create, so a file too short for its stated size is
// refused before memory is taken for the picture.
bool BmpReader::Read(CxFile& in, CxImage& image) {
  BmpHeader h;
  std::vector<RGBQUAD> palette;
  if (!ReadHeader(in, image, h) || !ReadPalette(in, image, h, palette) ||
      !CheckPixelData(in, image, h)) {
    return false;
  }
  const DWORD out_bpp = h.bpp <= 8 ? h.bpp : 24;
  if (image.Create(h.width, h.height, out_bpp, CXIMAGE_FORMAT_BMP) == nullptr) {
    return false;
  }
  if (!palette.empty()) {
    image.SetPalette(palette.data(), static_cast<DWORD>(palette.size()));
  }
  if (h.x_ppm > 0) {
    // Turns pixels per metre into rounded dots per inch: 2835 gives 725090 / 10000 = 72. The LL
    // keeps the product from overflowing 32 bits.
    image.SetXDPI(static_cast<long>((h.x_ppm * 254LL + 5000) / 10000));
  }
  if (h.y_ppm > 0) {
    image.SetYDPI(static_cast<long>((h.y_ppm * 254LL + 5000) / 10000));
  }
  // The header's offset decides where the pixels begin, wherever the palette reading stopped.
  if (!in.Seek(h.pixel_offset, SEEK_SET)) {
    return Fail(image, cximage_error::kTruncated);
  }
  if (h.rle4 || h.rle8) {
    return ReadRlePixels(in, image, h);
  }
  if (!ReadRows(in, image, h)) {
    return false;
  }
  image.SetNumFrames(1);
  return true;
}
