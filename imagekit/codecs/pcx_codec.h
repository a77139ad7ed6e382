// ZSoft PCX files: 1-bit, 2 and 4-bit (packed or in 1-bit planes), 8-bit with
// its 256-colour palette, 24-bit in three planes (32 in four, the fourth being
// alpha); run-length encoded (plain data is read too). Writing: 1-bit, 4-bit
// as four planes, 8-bit with the palette, 24-bit as three planes (four with an
// alpha plane), always run-length encoded.
#pragma once

#include "imagekit/codecs/codec.h"

bool IsPcx(std::span<const BYTE> head);

class PcxReader : public ImageReader {
 public:
  bool Read(CxFile& in, CxImage& image) override;
};

class PcxWriter : public ImageWriter {
 public:
  bool Write(CxFile& out, CxImage& image) override;
};
