// The text the Options dialog shows for a picture's EXIF record: camera,
// date, size, resolution, orientation, exposure, flash, lens and encoding,
// each line only when the record has it.
//
// The record comes from a file and is not trusted: its texts are read only
// within their arrays, numbers too large for a whole number saturate, and
// the decimal point is a point whatever the user's locale.
#pragma once

#include <string>

#include "imagekit/ximage_types.h"

namespace imaging {

std::string ExifText(const EXIFINFO& info);

// The line part naming an orientation value: "top-right" ... "left-bottom"
// for 2 to 8, "unknown (n)" for the others.
std::string OrientationName(int orientation);
// The text of a JPEG process (start-of-frame marker), ending in "\n".
const char* JpegProcessName(int process);

}  // namespace imaging
