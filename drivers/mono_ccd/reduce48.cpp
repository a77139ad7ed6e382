#include "drivers/mono_ccd/reduce48.h"

#include <cstddef>

namespace drivers {

void Reduce48To24(std::span<std::uint8_t> frame, int width, int height) {
  if (width <= 0 || height <= 0) {
    return;
  }
  const std::size_t samples =
      static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
  if (frame.size() < samples * 2) {
    return;
  }
  // Writing forward is safe in place: sample i's high byte sits at 2i + 1 >= i.
  for (std::size_t i = 0; i < samples; ++i) {
    frame[i] = frame[2 * i + 1];
  }
}

}  // namespace drivers
