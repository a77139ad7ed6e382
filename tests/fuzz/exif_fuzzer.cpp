// Fuzz target for the EXIF path of a JPEG file: the markers and the EXIF
// block read into the record, then the text the Options dialog shows of it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "imagekit/ximajpg.h"
#include "imagekit/xmemfile.h"
#include "imaging/algorithms/exif_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  CxImageJPG jpeg;
  CxMemFile file(std::span<const BYTE>(data, size));
  jpeg.DecodeExif(&file);
  const std::string text = imaging::ExifText(jpeg.m_exifinfo);
  // Every line is bounded: the longest is the comment of 1000 characters.
  if (text.size() > 8192)
    std::abort();
  return 0;
}
