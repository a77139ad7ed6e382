// Samples of other depths brought to the kit's 8 bits: one rule for every
// format, so that a picture reads the same whatever format carried it.
#pragma once

#include <cstdint>

#include "platform/wintypes.h"

namespace codec_io {

// value on a scale of 0..max (max > 0) to 0..255, rounded to the nearest
// level: 5-bit 26 gives 214, 16-bit 0x8080 gives 128. Widening and narrowing
// alike; values above max give 255.
constexpr BYTE ScaleSample(std::uint32_t value, std::uint32_t max) {
  if (value >= max) {
    return 255;
  }
  if (max == 255) {
    return static_cast<BYTE>(value);
  }
  return static_cast<BYTE>((std::uint64_t{value} * 255 + max / 2) / max);
}

// A 16-bit sample narrowed to 8 bits by the same rule.
constexpr BYTE Narrow16(std::uint32_t value) {
  return ScaleSample(value, 65535);
}

}  // namespace codec_io
