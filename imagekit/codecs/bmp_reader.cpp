// Reads Windows and OS/2 bitmap files.
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "imagekit/codecs/bmp_codec.h"

namespace {

constexpr WORD kBmpMagic = 0x4D42;  // "BM"

bool Fail(CxImage& image, const char* text) {
  image.SetLastError(text);
  return false;
}

DWORD LittleDword(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
         (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24);
}

// One channel of a bit-field pixel scaled to 0..255.
BYTE MaskedChannel(DWORD pixel, DWORD mask) {
  if (mask == 0) {
    return 0;
  }
  const int shift = std::countr_zero(mask);
  const DWORD bits = mask >> shift;
  const DWORD value = (pixel & mask) >> shift;
  return static_cast<BYTE>(value * 255 / bits);
}

// Expands RLE8/RLE4 data into the picture's index rows (bottom-up). Stops at
// the end of the data or of the picture without touching anything outside.
void DecodeRle(std::span<const BYTE> data, CxImage& image, bool rle4) {
  const long width = static_cast<long>(image.GetWidth());
  const long height = static_cast<long>(image.GetHeight());
  long x = 0;
  long y = 0;
  size_t i = 0;
  auto put = [&](BYTE index) {
    if (x < width && y < height) {
      image.BlindSetPixelIndex(x, y, index);
    }
    ++x;
  };
  while (i + 1 < data.size() && y < height) {
    const BYTE count = data[i];
    const BYTE value = data[i + 1];
    i += 2;
    if (count > 0) {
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
        x += data[i];
        y += data[i + 1];
        i += 2;
        break;
      default: {  // absolute run of `value` pixels, padded to a word
        const size_t bytes = rle4 ? (value + 1u) / 2u : value;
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
        i += bytes + (bytes & 1);
        break;
      }
    }
  }
}

}  // namespace

bool IsBmp(std::span<const BYTE> head) {
  if (head.size() < 18 || head[0] != 'B' || head[1] != 'M') {
    return false;
  }
  const DWORD header_size = LittleDword(head.data() + 14);
  return header_size == 12 || header_size == 40 || header_size == 52 || header_size == 56 ||
         header_size == 64 || header_size == 108 || header_size == 124;
}

bool BmpReader::Read(CxFile& in, CxImage& image) {
  const std::int64_t file_size = in.Size();
  BYTE file_header[14];
  if (!in.ReadExact(file_header, sizeof(file_header)) ||
      (file_header[0] | (file_header[1] << 8)) != kBmpMagic) {
    return Fail(image, cximage_error::kUnknownFormat);
  }
  const DWORD pixel_offset = LittleDword(file_header + 10);
  DWORD header_size = 0;
  if (!in.ReadDword(header_size)) {
    return Fail(image, cximage_error::kTruncated);
  }
  if (header_size < 12 || header_size > 124) {
    return Fail(image, "BMP: unsupported header");
  }
  BYTE raw[124] = {};
  if (!in.ReadExact(raw + 4, header_size - 4)) {
    return Fail(image, cximage_error::kTruncated);
  }
  long width = 0;
  long height = 0;
  DWORD bpp = 0;
  DWORD compression = BI_RGB;
  DWORD colors_used = 0;
  long x_ppm = 0;
  long y_ppm = 0;
  const bool core = header_size == 12;
  if (core) {
    width = raw[4] | (raw[5] << 8);
    height = static_cast<std::int16_t>(raw[6] | (raw[7] << 8));
    bpp = raw[10] | (raw[11] << 8);
  } else {
    width = static_cast<std::int32_t>(LittleDword(raw + 4));
    height = static_cast<std::int32_t>(LittleDword(raw + 8));
    bpp = raw[14] | (raw[15] << 8);
    compression = LittleDword(raw + 16);
    x_ppm = static_cast<std::int32_t>(LittleDword(raw + 24));
    y_ppm = static_cast<std::int32_t>(LittleDword(raw + 28));
    colors_used = LittleDword(raw + 32);
  }
  DWORD masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  if (header_size >= 52) {
    masks[0] = LittleDword(raw + 40);
    masks[1] = LittleDword(raw + 44);
    masks[2] = LittleDword(raw + 48);
  }
  if (header_size >= 56) {
    masks[3] = LittleDword(raw + 52);
  }
  const bool top_down = height < 0;
  if (top_down) {
    height = -height;
  }
  if (width <= 0 || height <= 0 || width > static_cast<long>(CXIMAGE_MAX_DIMENSION) ||
      height > static_cast<long>(CXIMAGE_MAX_DIMENSION)) {
    return Fail(image, "BMP: invalid image size");
  }
  const bool rle8 = compression == BI_RLE8 && bpp == 8;
  const bool rle4 = compression == BI_RLE4 && bpp == 4;
  const bool bitfields = compression == BI_BITFIELDS && (bpp == 16 || bpp == 32);
  if (!(compression == BI_RGB || rle8 || rle4 || bitfields) ||
      !(bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32) ||
      ((rle4 || rle8) && top_down)) {
    return Fail(image, "BMP: unsupported compression or depth");
  }
  if (bitfields && header_size == 40) {
    // The masks follow the 40-byte header.
    BYTE m[12];
    if (!in.ReadExact(m, sizeof(m))) {
      return Fail(image, cximage_error::kTruncated);
    }
    masks[0] = LittleDword(m);
    masks[1] = LittleDword(m + 4);
    masks[2] = LittleDword(m + 8);
  }
  if (!bitfields) {
    if (bpp == 16) {
      masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F, masks[3] = 0;
    } else if (bpp == 32) {
      masks[0] = 0x00FF0000, masks[1] = 0x0000FF00, masks[2] = 0x000000FF;
      masks[3] = 0xFF000000;
    }
  }

  // Palette.
  const DWORD max_colors = bpp <= 8 ? (1u << bpp) : 0;
  DWORD ncolors = bpp <= 8 ? (colors_used != 0 ? colors_used : max_colors) : 0;
  if (ncolors > 256) {
    return Fail(image, "BMP: invalid palette size");
  }
  std::vector<RGBQUAD> palette(ncolors);
  const size_t entry = core ? 3 : 4;
  for (DWORD i = 0; i < ncolors; ++i) {
    BYTE e[4] = {0, 0, 0, 0};
    if (!in.ReadExact(e, entry)) {
      return Fail(image, cximage_error::kTruncated);
    }
    palette[i] = {e[0], e[1], e[2], 0};
  }

  const std::uint64_t row_bytes = ((static_cast<std::uint64_t>(width) * bpp + 31) / 32) * 4;
  if (pixel_offset < 14 + header_size || (file_size >= 0 && pixel_offset > file_size)) {
    return Fail(image, "BMP: invalid pixel data offset");
  }
  const std::uint64_t available =
      file_size >= 0 ? static_cast<std::uint64_t>(file_size) - pixel_offset : 0;
  if (!rle4 && !rle8 && row_bytes * height > available) {
    return Fail(image, cximage_error::kTruncated);
  }
  const DWORD out_bpp = bpp <= 8 ? bpp : 24;
  if (image.Create(width, height, out_bpp, CXIMAGE_FORMAT_BMP) == nullptr) {
    return false;
  }
  if (ncolors > 0) {
    image.SetPalette(palette.data(), ncolors);
  }
  if (x_ppm > 0) {
    image.SetXDPI(static_cast<long>((x_ppm * 254LL + 5000) / 10000));
  }
  if (y_ppm > 0) {
    image.SetYDPI(static_cast<long>((y_ppm * 254LL + 5000) / 10000));
  }
  if (!in.Seek(pixel_offset, SEEK_SET)) {
    return Fail(image, cximage_error::kTruncated);
  }
  if (rle4 || rle8) {
    if (available > image.GetMaxMemory()) {
      return Fail(image, cximage_error::kTooLarge);
    }
    std::vector<BYTE> data(static_cast<size_t>(available));
    const size_t got = in.Read(data.data(), 1, data.size());
    data.resize(got);
    DecodeRle(data, image, rle4);
    return true;
  }
  std::vector<BYTE> row(static_cast<size_t>(row_bytes));
  bool any_alpha = false;
  if (bpp == 32 && masks[3] != 0) {
    image.AlphaCreate();
  }
  for (long r = 0; r < height; ++r) {
    if (!in.ReadExact(row.data(), row.size())) {
      return Fail(image, cximage_error::kTruncated);
    }
    const DWORD y = static_cast<DWORD>(top_down ? height - 1 - r : r);
    BYTE* dst = image.GetBits(y);
    if (bpp <= 8 || (bpp == 24)) {
      std::memcpy(dst, row.data(), image.GetEffWidth());
      continue;
    }
    BYTE* alpha = image.AlphaGetPointer(0, static_cast<long>(y));
    for (long x = 0; x < width; ++x) {
      DWORD pixel = bpp == 16 ? static_cast<DWORD>(row[x * 2] | (row[x * 2 + 1] << 8))
                              : LittleDword(row.data() + x * 4);
      dst[x * 3] = MaskedChannel(pixel, masks[2]);
      dst[x * 3 + 1] = MaskedChannel(pixel, masks[1]);
      dst[x * 3 + 2] = MaskedChannel(pixel, masks[0]);
      if (alpha != nullptr) {
        alpha[x] = MaskedChannel(pixel, masks[3]);
        any_alpha |= alpha[x] != 0;
      }
    }
  }
  // Most 32-bit files leave the fourth byte 0: that is no alpha at all.
  if (image.AlphaIsValid() && !any_alpha) {
    image.AlphaDelete();
  }
  image.SetNumFrames(1);
  return true;
}
