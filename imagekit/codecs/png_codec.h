// PNG files through libpng: palette (with transparency), grey, grey and alpha,
// RGB and RGBA at 8 and 16 bits (16 read as 8), interlaced or not.
#pragma once

#include "imagekit/codecs/codec.h"

bool IsPng(std::span<const BYTE> head);

class PngReader : public ImageReader {
 public:
  bool Read(CxFile& in, CxImage& image) override;
};

class PngWriter : public ImageWriter {
 public:
  bool Write(CxFile& out, CxImage& image) override;
};
