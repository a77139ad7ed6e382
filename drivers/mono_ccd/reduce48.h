// Reduction of a 48-bit frame (three little-endian 16-bit samples a pixel) to a
// 24-bit frame in the same buffer: the live display, the JPEG and BMP writers
// and the flat-field calculation all work on 8-bit samples.
#pragma once

#include <cstdint>
#include <span>

namespace drivers {

// Keeps the high byte of every sample; the 24-bit frame is written from the
// start of `frame`, so its first half holds the result. Does nothing when the
// buffer is smaller than width x height x 6 bytes.
void Reduce48To24(std::span<std::uint8_t> frame, int width, int height);

}  // namespace drivers
