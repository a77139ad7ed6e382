// Truevision TGA files: colour-mapped, true-colour (15/16/24/32-bit) and grey
// pictures, uncompressed or run-length encoded, with either row origin on
// reading. Writing: 1/4/8-bit pictures colour-mapped (grey ramps as grey),
// 24-bit as 24 or, with an alpha plane, 32 bits; run-length encoded when the
// codec option says so.
#pragma once

#include "imagekit/codecs/codec.h"

namespace cximage_option {
// TGA: run-length encode.
constexpr DWORD kTgaRle = 1;
}  // namespace cximage_option

// TGA files have no magic number: this checks that the header is plausible.
bool IsTga(std::span<const BYTE> head);

class TgaReader : public ImageReader {
 public:
  bool Read(CxFile& in, CxImage& image) override;
};

class TgaWriter : public ImageWriter {
 public:
  bool Write(CxFile& out, CxImage& image) override;
};
