// 24-bit BMP files of the drivers' output frames.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace drivers {

// Writes bgr24 (width x height pixels, blue-green-red, rows bottom-up, no row
// padding) as a bottom-up 24-bit BMP. Rows in the file are padded to 4 bytes
// and the file size field counts the padding, so cropped frames of any width
// give valid files; widths that are a multiple of 4 need no padding. The file
// appears complete or not at all. False when the frame is empty or shorter
// than its dimensions, or the file cannot be written.
bool WriteBmpFile(const std::string& path, std::span<const std::uint8_t> bgr24, int width,
                  int height);

}  // namespace drivers
