// Portable any-map files: PBM, PGM and PPM, plain (ASCII) and raw (binary),
// with any maximum value up to 65535 on reading (scaled to 8 bits). Writing is
// raw: PBM for black-and-white pictures, PGM for grey palettes, PPM otherwise.
#pragma once

#include "imagekit/codecs/codec.h"

bool IsPnm(std::span<const BYTE> head);

class PnmReader : public ImageReader {
 public:
  bool Read(CxFile& in, CxImage& image) override;
};

class PnmWriter : public ImageWriter {
 public:
  bool Write(CxFile& out, CxImage& image) override;
};
