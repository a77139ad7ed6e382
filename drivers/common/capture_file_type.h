// Which files a still capture writes. CaptureFile takes any combination; the
// camera library's single-image save takes exactly one.
#pragma once

namespace drivers {

enum CaptureFileType : int {
  CAPTURE_FILE_JPG = 1,  // JPEG, quality 75, ".jpg"
  CAPTURE_FILE_BMP = 2,  // 24-bit BMP, ".bmp"
  CAPTURE_FILE_RAW = 4,  // the sample bytes without any header, ".raw"
  CAPTURE_FILE_TIF = 8,  // TIFF, 24-bit (48-bit for 16-bit data), ".tif"
};

}  // namespace drivers
