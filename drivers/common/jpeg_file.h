// JPEG files through libjpeg(-turbo).
#pragma once

#include <cstdint>
#include <span>
#include <string>

struct jpeg_common_struct;

namespace drivers {

class JpegFile {
 public:
  // pixels: width x height pixels of 3 bytes, rows top-down. color: the bytes
  // are red-green-blue and the file is colour; otherwise the same input is
  // converted to one gray byte per pixel. Baseline JPEG at quality (0..100).
  // The file appears complete or not at all. False when the input is empty or
  // short, the file cannot be opened (reported as a message box) or libjpeg
  // fails.
  static bool WriteJpeg(const std::string& path, std::span<const std::uint8_t> pixels, int width,
                        int height, bool color, int quality);

  // libjpeg's error exit: keeps libjpeg's message and returns control to
  // WriteJpeg's failure path instead of ending the process.
  static void ErrorExit(jpeg_common_struct* cinfo);
};

// Writes a driver output frame (blue-green-red, rows bottom-up) as a colour
// JPEG of quality 75, upright and with the right colours.
bool SaveRgb24Jpeg(const std::string& path, std::span<const std::uint8_t> bgr24, int width,
                   int height);
// The drivers' JPEG entry. Unlike the camera library's, it shows no message of
// its own; its result is SaveRgb24Jpeg's.
bool WriteJpegFile(const std::string& path, std::span<const std::uint8_t> bgr24, int width,
                   int height);

constexpr int kCaptureJpegQuality = 75;

}  // namespace drivers
