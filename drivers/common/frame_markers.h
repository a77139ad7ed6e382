// The layout every raw frame read from either camera starts with, and the
// check that a read holds exactly one whole frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace drivers {

// Every raw frame starts with a 512-byte header block whose first ten bytes are
// the frame marker; the samples follow.
inline constexpr std::size_t kRawHeaderBytes = 512;
inline constexpr std::size_t kRawBlockBytes = 512;
inline constexpr std::size_t kFrameMarkerBytes = 10;
inline constexpr std::uint8_t kFrameMarker = 0x88;

// kGrabDone for a frame that begins with the marker and has none at the start
// of a later 512-byte block of the `read` bytes; kGrabNoMarker or
// kGrabMarkerInside otherwise.
int CheckFrameMarkers(std::span<const std::uint8_t> read);

}  // namespace drivers
