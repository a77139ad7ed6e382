// Sun raster files: 1, 8, 24 and 32 bits per pixel with or without a colour
// map, plain or byte-encoded (run-length) on reading, BGR or RGB order.
// Writing: plain; 1-bit as black and white without a map, 4/8-bit with their
// colour map, 24-bit as BGR, 32 bits with an alpha plane (alpha first).
#pragma once

#include "imagekit/codecs/codec.h"

bool IsRas(std::span<const BYTE> head);

class RasReader : public ImageReader {
 public:
  bool Read(CxFile& in, CxImage& image) override;
};

class RasWriter : public ImageWriter {
 public:
  bool Write(CxFile& out, CxImage& image) override;
};
