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
std::optional<DWORD> Number(Cursor& c) {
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
  c.Skip(2);
  const int kind = file[1] - '0';  // 1..3 plain, 4..6 raw; PBM, PGM, PPM
  const bool raw = kind >= 4;
  const int map = raw ? kind - 3 : kind;  // 1 bitmap, 2 grey, 3 colour
  const std::optional<DWORD> width = Number(c);
  const std::optional<DWORD> height = Number(c);
  const std::optional<DWORD> maxval = map == 1 ? std::optional<DWORD>(1) : Number(c);
  if (!width || !height || !maxval || *maxval == 0) {
    return Fail(image, "PNM: corrupt header");
  }
  if (raw) {
    // Exactly one white-space character ends the header of a raw file.
    if (!IsSpace(c.Peek())) {
      return Fail(image, "PNM: corrupt header");
    }
    c.U8();
  }
  const int channels = map == 3 ? 3 : 1;
  const std::uint64_t samples = std::uint64_t{*width} * *height * channels;
  const int sample_bytes = *maxval > 255 ? 2 : 1;
  // The data must be able to hold the picture before it is made: raw files
  // their exact size, plain ones at least a character per sample.
  const std::uint64_t least = !raw       ? samples
                              : map == 1 ? std::uint64_t{(*width + 7) / 8} * *height
                                         : samples * sample_bytes;
  if (!codec_io::SizeAllowed(image, *width, *height, map == 3 ? 24 : 8)) {
    return Fail(image, cximage_error::kTooLarge);
  }
  if (least > c.remaining()) {
    return Fail(image, cximage_error::kTruncated);
  }
  const DWORD bpp = map == 1 ? 1 : (map == 2 ? 8 : 24);
  if (!codec_io::CreatePicture(image, *width, *height, bpp)) {
    return false;
  }
  if (map == 1) {
    image.SetPaletteColor(0, 0, 0, 0);
    image.SetPaletteColor(1, 255, 255, 255);
  }
  const DWORD max = *maxval;
  auto scale = [max](DWORD v) {
    return static_cast<BYTE>(v >= max ? 255 : (v * 255 + max / 2) / max);
  };
  // One sample: false on a short or broken file.
  auto sample = [&](DWORD& value) -> bool {
    if (raw) {
      value = sample_bytes == 2 ? c.U16BE() : c.U8();
      return c.ok();
    }
    if (map == 1) {  // plain bitmaps may run their digits together
      SkipSeparators(c);
      const BYTE b = c.U8();
      value = b == '1' ? 1 : 0;
      return c.ok() && (b == '0' || b == '1');
    }
    const std::optional<DWORD> v = Number(c);
    value = v.value_or(0);
    return v.has_value();
  };
  const long w = static_cast<long>(*width);
  for (DWORD row = 0; row < *height; ++row) {
    const long y = static_cast<long>(*height - 1 - row);
    if (raw && map == 1) {
      const std::span<const BYTE> bits = c.Take((*width + 7) / 8);
      BYTE* dest = image.GetBits(static_cast<DWORD>(y));
      for (size_t i = 0; i < bits.size(); ++i) {
        dest[i] = static_cast<BYTE>(~bits[i]);  // 1 is black in PBM, white in our palette
      }
      continue;
    }
    for (long x = 0; x < w; ++x) {
      DWORD v[3] = {0, 0, 0};
      for (int k = 0; k < channels; ++k) {
        if (!sample(v[k])) {
          image.Destroy();
          return Fail(image, cximage_error::kTruncated);
        }
      }
      if (map == 1) {
        image.BlindSetPixelIndex(x, y, v[0] ? 0 : 1);
      } else if (map == 2) {
        image.BlindSetPixelIndex(x, y, scale(v[0]));
      } else {
        image.BlindSetPixelColor(x, y, RGBQUAD{scale(v[2]), scale(v[1]), scale(v[0]), 0});
      }
    }
  }
  if (raw && map == 1 && *width % 8 != 0) {
    // Clear the padding bits the inversion set.
    for (DWORD y = 0; y < *height; ++y) {
      image.GetBits(y)[(*width + 7) / 8 - 1] &= static_cast<BYTE>(0xFF << (8 - *width % 8));
    }
  }
  image.SetNumFrames(1);
  return true;
}
