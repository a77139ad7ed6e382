/*
 * Tests a raw read for the marker at its start, then at each later block boundary, where one would
 * mean that another frame begins inside.
 */
#include "drivers/common/frame_markers.h"

#include <algorithm>

#include "drivers/common/camera_device.h"

namespace drivers {

int CheckFrameMarkers(std::span<const std::uint8_t> read) {
  auto starts_with_marker = [&](std::size_t offset) {
    // A tail shorter than the marker never matches, so an empty read gives kGrabNoMarker.
    if (offset + kFrameMarkerBytes > read.size())
      return false;
    return std::all_of(read.begin() + static_cast<std::ptrdiff_t>(offset),
                       read.begin() + static_cast<std::ptrdiff_t>(offset + kFrameMarkerBytes),
                       [](std::uint8_t b) { return b == kFrameMarker; });
  };
  if (!starts_with_marker(0))
    return kGrabNoMarker;
  for (std::size_t block = kRawBlockBytes; block < read.size(); block += kRawBlockBytes) {
    if (starts_with_marker(block))
      return kGrabMarkerInside;
  }
  return kGrabDone;
}

}  // namespace drivers
