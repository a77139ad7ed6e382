// Windows bitmap files: 1, 4, 8, 16, 24 and 32 bits per pixel, RLE4 and RLE8
// compression and bit-field masks on reading; 1, 4, 8 and 24 bits (32 with an
// alpha plane) on writing.
#pragma once

#include "imagekit/codecs/codec.h"

bool IsBmp(std::span<const BYTE> head);

class BmpReader : public ImageReader {
 public:
  bool Read(CxFile& in, CxImage& image) override;
};

class BmpWriter : public ImageWriter {
 public:
  bool Write(CxFile& out, CxImage& image) override;
};
