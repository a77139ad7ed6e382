// Icon and cursor files: several pictures of different sizes and depths, each
// a bitmap with its transparency mask (or a PNG). Every picture of the file is
// a frame; the mask and 32-bit alpha become the alpha plane. A cursor's hot
// spot is the frame's offset, and the ICO codec option kIcoCursor is set so it
// is written back as a cursor.
#pragma once

#include "imagekit/codecs/codec.h"

bool IsIco(std::span<const BYTE> head);

class IcoReader : public ImageReader {
 public:
  bool Read(CxFile& in, CxImage& image) override;
};

class IcoWriter : public ImageWriter {
 public:
  bool Write(CxFile& out, CxImage& image) override;
  // One file holding every picture (each at most 256 x 256).
  bool WriteFrames(CxFile& out, std::span<CxImage* const> images, std::string& error) override;
};
