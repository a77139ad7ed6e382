// CxImageJPG: an image object that also keeps the EXIF record of the JPEG file
// it was read from. The document keeps one as the holder of the EXIF data that
// the options dialog shows.
#pragma once

#include <cstdio>

#include "imagekit/ximage.h"

class CxImageJPG : public CxImage {
 public:
  CxImageJPG();

  // Reads the markers of a JPEG file from the stream's current position: the
  // EXIF block of APP1, the start-of-frame (process, size, colour) and the
  // comment. Only the record changes. False (IsExif false) when the file has no
  // EXIF block or is no JPEG.
  bool DecodeExif(CxFile* file);
  bool DecodeExif(std::FILE* file);

  EXIFINFO m_exifinfo;
};
