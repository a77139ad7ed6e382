// One background-correction record as the correction tool writes it: a pixel
// of the stored (bottom-up) RGB24 frame and a percentage per byte of it. The
// preview divides each byte by its percentage (x 100), limited to 255.
#pragma once

#include <cstddef>
#include <cstdint>

namespace camera_ui {

struct BackCorrPoint {
  std::int32_t x = 0;                         // pixel column
  std::int32_t y = 0;                         // pixel row as stored (bottom-up)
  std::uint8_t percent[3] = {100, 100, 100};  // bytes 0 (blue), 1 (green), 2 (red)
  std::uint8_t spare = 0;
};

// Size of one record in the record file (little-endian fields).
constexpr std::size_t kBackCorrRecordBytes = 12;

}  // namespace camera_ui
