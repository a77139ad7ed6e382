// The hand-over of raw frames from the grab thread to the display thread. Three
// raw buffers rotate by pointer exchange under a lock: the grab thread offers
// each new frame (an older one the display thread did not take comes back to
// it and is overwritten: the newest frame always wins), the display thread
// takes the pending one. No frame is ever copied.
#pragma once

#include <cstdint>
#include <mutex>

namespace camera_ui {

// A raw buffer, the number of the frame it holds and the exposure setting
// (counted up at each change) the frame was taken with.
struct RawBuffer {
  std::uint8_t* data = nullptr;
  std::uint64_t number = 0;
  std::uint64_t exposure_epoch = 0;
};

class FrameHandOver {
 public:
  // The buffer that sits between the two threads; nothing is pending.
  void Reset(RawBuffer shared);
  RawBuffer Shared() const;

  // Under the lock: when `offer` is set or a frame is pending, the caller's
  // buffer and the shared one are exchanged and the result is true; the
  // pending flag then becomes `offer`.
  bool SwapFrameBuffer(RawBuffer& buffer, bool offer);

  void ClearPending();
  bool Pending() const;

 private:
  mutable std::mutex mutex_;
  RawBuffer shared_;
  bool pending_ = false;
};

}  // namespace camera_ui
