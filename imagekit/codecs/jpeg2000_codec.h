// JPEG 2000 through OpenJPEG: JP2 files (format JP2) and raw code streams
// (format JPC: .j2k, .j2c, .jpc). Either reader takes either form, chosen by
// the content. Grey, grey with alpha, RGB and RGBA pictures of any precision
// are read as 8-bit grey or 24-bit colour (with an alpha plane). Writing:
// grey palettes as one component, other pictures as RGB (RGBA with an alpha
// plane); the JPEG quality sets the compression: 100 is lossless, lower
// values compress more.
#pragma once

#include "imagekit/codecs/codec.h"

bool IsJp2(std::span<const BYTE> head);
bool IsJ2k(std::span<const BYTE> head);

class Jpeg2000Reader : public ImageReader {
 public:
  bool Read(CxFile& in, CxImage& image) override;
};

class Jpeg2000Writer : public ImageWriter {
 public:
  explicit Jpeg2000Writer(bool code_stream) : code_stream_(code_stream) {}
  bool Write(CxFile& out, CxImage& image) override;

 private:
  bool code_stream_;
};

// The table's two formats: the JP2 file and the bare code stream.
class Jp2Writer : public Jpeg2000Writer {
 public:
  Jp2Writer() : Jpeg2000Writer(false) {}
};
class JpcWriter : public Jpeg2000Writer {
 public:
  JpcWriter() : Jpeg2000Writer(true) {}
};

// The compression ratio a JPEG quality asks for; 0 for lossless (100).
double Jpeg2000RateOfQuality(int quality);
