// Reads PBM, PGM and PPM files (the first picture of the file).
#include <optional>
#include <vector>

#include "imagekit/codecs/byte_cursor.h"
#include "imagekit/codecs/pnm_codec.h"

namespace {

using codec_io::Cursor;
using codec_io::Fail;

bool IsSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Skips white space and comments (from '#' to the end of the line).
void SkipSeparators(Cursor& c) {
  while (!c.at_end()) {
    const int b = c.Peek();
    if (b == '#') {
      while (!c.at_end() && c.Peek() != '\n' && c.Peek() != '\r') {
        c.U8();
      }
    } else if (IsSpace(b)) {
      c.U8();
    } else {
      return;
    }
  }
}

// A decimal number of at most 65535 (header values and plain samples).
std::optional<DWORD> PnmNumber(Cursor& c) {
  SkipSeparators(c);
  DWORD value = 0;
  int digits = 0;
  while (!c.at_end() && c.Peek() >= '0' && c.Peek() <= '9') {
    value = value * 10 + static_cast<DWORD>(c.U8() - '0');
    if (value > 65535) {
      return std::nullopt;
    }
    ++digits;
  }
  if (digits == 0) {
    return std::nullopt;
  }
  return value;
}

struct PnmHeader {
  bool raw;  // binary samples (P4..P6) rather than decimal text
  int map;   // 1 bitmap, 2 grey, 3 colour
  DWORD width;
  DWORD height;
  DWORD maxval;
  int channels;
  int sample_bytes;
};

bool ReadHeader(Cursor& c, BYTE kind_char, PnmHeader& h, CxImage& image) {
  c.Skip(2);
  const int kind = kind_char - '0';  // 1..3 plain, 4..6 raw; PBM, PGM, PPM
  h.raw = kind >= 4;
  h.map = h.raw ? kind - 3 : kind;
  const std::optional<DWORD> width = PnmNumber(c);
  const std::optional<DWORD> height = PnmNumber(c);
  const std::optional<DWORD> maxval = h.map == 1 ? std::optional<DWORD>(1) : PnmNumber(c);
  if (!width || !height || !maxval || *maxval == 0) {
    return Fail(image, "PNM: corrupt header");
  }
  if (h.raw) {
    // Exactly one white-space character ends the header of a raw file.
    if (!IsSpace(c.Peek())) {
      return Fail(image, "PNM: corrupt header");
    }
    c.U8();
  }
  h.width = *width;
  h.height = *height;
  h.maxval = *maxval;
  h.channels = h.map == 3 ? 3 : 1;
  h.sample_bytes = h.maxval > 255 ? 2 : 1;
  return true;
}

bool CreateFromHeader(const PnmHeader& h, size_t data_bytes, CxImage& image) {
  const std::uint64_t samples = std::uint64_t{h.width} * h.height * h.channels;
  // The data must be able to hold the picture before it is made: raw files
  // their exact size, plain ones at least a character per sample.
  const std::uint64_t least = !h.raw       ? samples
                              : h.map == 1 ? std::uint64_t{(h.width + 7) / 8} * h.height
                                           : samples * h.sample_bytes;
  if (!codec_io::SizeAllowed(image, h.width, h.height, h.map == 3 ? 24 : 8)) {
    return Fail(image, cximage_error::kTooLarge);
  }
  if (least > data_bytes) {
    return Fail(image, cximage_error::kTruncated);
  }
  const DWORD bpp = h.map == 1 ? 1 : (h.map == 2 ? 8 : 24);
  if (!codec_io::CreatePicture(image, h.width, h.height, bpp)) {
    return false;
  }
  if (h.map == 1) {
    image.SetPaletteColor(0, 0, 0, 0);
    image.SetPaletteColor(1, 255, 255, 255);
  }
  return true;
}

// Raw bitmaps: rows of bits, 1 black.
void ReadRawBitmap(Cursor& c, const PnmHeader& h, CxImage& image) {
  const size_t row_bytes = (h.width + 7) / 8;
  for (DWORD row = 0; row < h.height; ++row) {
    const std::span<const BYTE> bits = c.Take(row_bytes);
    BYTE* dest = image.GetBits(h.height - 1 - row);
    for (size_t i = 0; i < bits.size(); ++i) {
      dest[i] = static_cast<BYTE>(~bits[i]);  // 1 is black in PBM, white in our palette
    }
  }
  if (h.width % 8 != 0) {
    // Clear the padding bits the inversion set.
    for (DWORD y = 0; y < h.height; ++y) {
      image.GetBits(y)[row_bytes - 1] &= static_cast<BYTE>(0xFF << (8 - h.width % 8));
    }
  }
}

// One sample: false on a short or broken file.
bool ReadSample(Cursor& c, const PnmHeader& h, DWORD& value) {
  if (h.raw) {
    value = h.sample_bytes == 2 ? c.U16BE() : c.U8();
    return c.ok();
  }
  if (h.map == 1) {  // plain bitmaps may run their digits together
    SkipSeparators(c);
    const BYTE b = c.U8();
    value = b == '1' ? 1 : 0;
    return c.ok() && (b == '0' || b == '1');
  }
  const std::optional<DWORD> v = PnmNumber(c);
  value = v.value_or(0);
  return v.has_value();
}

// Every other kind, sample by sample.
bool ReadSamples(Cursor& c, const PnmHeader& h, CxImage& image) {
  const DWORD max = h.maxval;
  auto scale = [max](DWORD v) {
    return static_cast<BYTE>(v >= max ? 255 : (v * 255 + max / 2) / max);
  };
  const long w = static_cast<long>(h.width);
  for (DWORD row = 0; row < h.height; ++row) {
    const long y = static_cast<long>(h.height - 1 - row);
    for (long x = 0; x < w; ++x) {
      DWORD v[3] = {0, 0, 0};
      for (int k = 0; k < h.channels; ++k) {
        if (!ReadSample(c, h, v[k])) {
          return false;
        }
      }
      if (h.map == 1) {
        image.BlindSetPixelIndex(x, y, v[0] ? 0 : 1);
      } else if (h.map == 2) {
        image.BlindSetPixelIndex(x, y, scale(v[0]));
      } else {
        image.BlindSetPixelColor(x, y, RGBQUAD{scale(v[2]), scale(v[1]), scale(v[0]), 0});
      }
    }
  }
  return true;
}

}  // namespace

bool IsPnm(std::span<const BYTE> head) {
  return head.size() >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6' && IsSpace(head[2]);
}

bool PnmReader::Read(CxFile& in, CxImage& image) {
  std::vector<BYTE> file;
  if (!codec_io::ReadRest(in, file, image)) {
    return false;
  }
  if (!IsPnm(file)) {
    return Fail(image, cximage_error::kUnknownFormat);
  }
  Cursor c(file);
  PnmHeader h{};
  if (!ReadHeader(c, file[1], h, image) || !CreateFromHeader(h, c.remaining(), image)) {
    return false;
  }
  if (h.raw && h.map == 1) {
    ReadRawBitmap(c, h, image);
  } else if (!ReadSamples(c, h, image)) {
    image.Destroy();
    return Fail(image, cximage_error::kTruncated);
  }
  image.SetNumFrames(1);
  return true;
}
