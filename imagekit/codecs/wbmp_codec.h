// Wireless bitmaps (WBMP type 0): 1 bit per pixel, 1 = white. Only 1-bit
// pictures can be written; others are refused rather than thresholded
// behind the caller's back.
#pragma once

#include "imagekit/codecs/codec.h"

// WBMP has no magic number: a type-0 header with sizes that fit the limits.
bool IsWbmp(std::span<const BYTE> head);

class WbmpReader : public ImageReader {
 public:
  bool Read(CxFile& in, CxImage& image) override;
};

class WbmpWriter : public ImageWriter {
 public:
  bool Write(CxFile& out, CxImage& image) override;
};
