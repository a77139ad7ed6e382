// JPEG files through libjpeg-turbo: 8-bit grey, YCbCr, CMYK/YCCK reading;
// baseline or progressive, optionally optimised writing at the image's quality.
#pragma once

#include "imagekit/codecs/codec.h"

bool IsJpeg(std::span<const BYTE> head);

class JpegReader : public ImageReader {
 public:
  bool Read(CxFile& in, CxImage& image) override;
};

class JpegWriter : public ImageWriter {
 public:
  bool Write(CxFile& out, CxImage& image) override;
};
