// Where the display thread puts each frame it has finished: the window's slot
// in the program, a test's recorder in tests, the white-balance wizard's
// preview while it runs.
#pragma once

#include <cstdint>
#include <span>

#include "camera_ui/core/crop_region.h"

namespace camera_ui {

// A finished frame: a bottom-up RGB24 picture of width x height (bytes blue,
// green, red), the part of it to show, and its number (frames count up from 1
// in the order the camera delivered them).
struct DisplayedFrame {
  std::span<const std::uint8_t> rgb24;
  int width = 0;
  int height = 0;
  CropRect crop;
  std::uint64_t number = 0;
};

class DisplaySink {
 public:
  virtual ~DisplaySink() = default;
  // Display thread. The pixels are valid only during the call.
  virtual void Publish(const DisplayedFrame& frame) = 0;
};

// What a recording needs of the display thread: each displayed frame (the
// crop when one is active), written while the recording runs.
class FrameRecorder {
 public:
  virtual ~FrameRecorder() = default;
  // Whether frames are to be written now.
  virtual bool Recording() const = 0;
  // Display thread: writes one bottom-up RGB24 frame; returns the number of
  // frames written so far.
  virtual int WriteFrame(std::span<const std::uint8_t> rgb24, int width, int height) = 0;
};

}  // namespace camera_ui
