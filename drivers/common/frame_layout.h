// In-place rearrangements of the drivers' output frames (blue-green-red
// pixels, rows bottom-up, no row padding) into what file formats expect.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace drivers {

// Exchanges row i with row rows - 1 - i. False for an empty buffer or one
// shorter than rows x row_bytes.
bool FlipRowsVertical(std::span<std::uint8_t> buffer, std::size_t row_bytes, std::size_t rows);

// Exchanges the first and third byte of every 3-byte pixel (BGR <-> RGB).
void SwapRedBlue24(std::span<std::uint8_t> buffer, int width, int height);
// Exchanges the first and third 16-bit sample of every 6-byte pixel.
void SwapRedBlue48(std::span<std::uint8_t> buffer, int width, int height);

// width x height x bytes_per_pixel, or 0 when a dimension is not positive or
// the product does not fit in memory sizes.
std::size_t FrameBytes(int width, int height, int bytes_per_pixel);

// The first bytes of frame (which holds at least that many) in a buffer of
// their own, for a writer to rearrange without touching the caller's frame;
// nothing when memory runs out.
std::optional<std::vector<std::uint8_t>> CopyFrame(std::span<const std::uint8_t> frame,
                                                   std::size_t bytes);

}  // namespace drivers
