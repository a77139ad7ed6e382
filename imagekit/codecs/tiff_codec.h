// TIFF files through libtiff: several pages; 1, 4 and 8-bit palette or grey
// pages (and 16-bit grey, read as 8) kept at their depth, every other kind
// (RGB, YCbCr, CMYK, tiles, planes, LogLuv, 2 bits ...) read as 24-bit colour
// with alpha where the page has it. Writing: compression by the image's TIFF
// option (none, LZW, PackBits, JPEG, Deflate, CCITT RLE/Fax3/Fax4 for 1-bit).
#pragma once

#include "imagekit/codecs/codec.h"

bool IsTiff(std::span<const BYTE> head);

class TiffReader : public ImageReader {
 public:
  bool Read(CxFile& in, CxImage& image) override;
  std::unique_ptr<FrameCursor> OpenFrames(CxFile& in, long first, std::string& error) override;
};

class TiffWriter : public ImageWriter {
 public:
  bool Write(CxFile& out, CxImage& image) override;
  bool WriteFrames(CxFile& out, std::span<CxImage* const> images, std::string& error) override;
};

// Appends the picture as a further page to the TIFF file in the stream (which
// must be readable, writable and seekable; an empty stream gets a new file).
bool AppendTiffPage(CxFile& file, CxImage& image);
// The same on a file path; the file is replaced atomically.
bool AppendTiffPage(const char* path, CxImage& image);
