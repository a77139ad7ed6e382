/*
 * Sizes, copies and rearranges unpadded frames for file writing. FrameBytes is the shared guard:
 * its 0 for unusable dimensions makes both red-blue swaps do nothing, and they also stop at the
 * buffer's end. CopyFrame makes no length check of its own.
 */
#include "drivers/common/frame_layout.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

namespace drivers {

bool FlipRowsVertical(std::span<std::uint8_t> buffer, std::size_t row_bytes, std::size_t rows) {
  if (buffer.empty() || row_bytes == 0)
    return false;
  // Dividing the size, rather than multiplying rows by row_bytes, keeps this check free of
  // overflow.
  if (rows > buffer.size() / row_bytes)
    return false;
  // An odd middle row stays put: of 5 rows, 0 and 4, then 1 and 3 are exchanged.
  for (std::size_t i = 0; i < rows / 2; ++i) {
    auto top = buffer.subspan(i * row_bytes, row_bytes);
    auto bottom = buffer.subspan((rows - 1 - i) * row_bytes, row_bytes);
    std::swap_ranges(top.begin(), top.end(), bottom.begin());
  }
  return true;
}

void SwapRedBlue24(std::span<std::uint8_t> buffer, int width, int height) {
  const std::size_t pixels = std::min(FrameBytes(width, height, 3), buffer.size()) / 3;
  for (std::size_t i = 0; i < pixels; ++i)
    std::swap(buffer[3 * i], buffer[3 * i + 2]);
}

void SwapRedBlue48(std::span<std::uint8_t> buffer, int width, int height) {
  const std::size_t pixels = std::min(FrameBytes(width, height, 6), buffer.size()) / 6;
  for (std::size_t i = 0; i < pixels; ++i) {
    std::uint8_t* p = buffer.data() + 6 * i;
    // Both bytes of a sample move together, which keeps its byte order.
    std::swap(p[0], p[4]);
    std::swap(p[1], p[5]);
  }
}

std::size_t FrameBytes(int width, int height, int bytes_per_pixel) {
  if (width <= 0 || height <= 0 || bytes_per_pixel <= 0)
    return 0;
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  const auto b = static_cast<std::size_t>(bytes_per_pixel);
  // The signed maximum keeps the result usable as an iterator offset, as in CopyFrame.
  constexpr std::size_t kMax = std::numeric_limits<std::ptrdiff_t>::max();
  if (w > kMax / h || w * h > kMax / b)
    return 0;
  return w * h * b;
}

std::optional<std::vector<std::uint8_t>> CopyFrame(std::span<const std::uint8_t> frame,
                                                   std::size_t bytes) {
  try {
    return std::vector<std::uint8_t>(frame.begin(),
                                     frame.begin() + static_cast<std::ptrdiff_t>(bytes));
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace drivers
