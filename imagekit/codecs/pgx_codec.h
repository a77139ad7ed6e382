// PGX files (the JPEG 2000 test format): one grey component of 1 to 16 bits,
// signed or unsigned, in either byte order; read as 8-bit grey (deeper samples
// scaled down). Writing: 8-bit unsigned grey, big-endian header ("PG ML").
#pragma once

#include "imagekit/codecs/codec.h"

bool IsPgx(std::span<const BYTE> head);

class PgxReader : public ImageReader {
 public:
  bool Read(CxFile& in, CxImage& image) override;
};

class PgxWriter : public ImageWriter {
 public:
  bool Write(CxFile& out, CxImage& image) override;
};
