// Where a capture session hands its frames: the sink lends the buffer a frame
// is converted into and hears when it is complete. Every call comes on the
// session's capture thread.
#pragma once

#include <cstdint>
#include <span>

namespace video_device {

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // The buffer the next frame is converted into; at least the session
  // layout's Bytes().
  virtual std::span<std::uint8_t> FrameBuffer() = 0;
  // The frame in FrameBuffer() is complete. `sequence` counts the frames this
  // session delivered, from 1; `time_s` is the device's capture time.
  virtual void FrameReady(std::uint64_t sequence, double time_s) = 0;
  // The device went away or its stream broke: no frame follows.
  virtual void StreamLost() {}
};

}  // namespace video_device
