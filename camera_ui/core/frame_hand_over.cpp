/*
 * Keeps one raw buffer descriptor and a pending flag under a mutex, so that both change together
 * in the exchange.
 */
#include "camera_ui/core/frame_hand_over.h"

#include <utility>

namespace camera_ui {

void FrameHandOver::Reset(RawBuffer shared) {
  std::lock_guard lock(mutex_);
  shared_ = shared;
  pending_ = false;
}

RawBuffer FrameHandOver::Shared() const {
  std::lock_guard lock(mutex_);
  return shared_;
}

bool FrameHandOver::SwapFrameBuffer(RawBuffer& buffer, bool offer) {
  std::lock_guard lock(mutex_);
  const bool swapped = offer || pending_;
  if (swapped)
    std::swap(buffer, shared_);
  // A taker passes false, so taking twice without a new offer leaves its buffer alone.
  pending_ = offer;
  return swapped;
}

void FrameHandOver::ClearPending() {
  std::lock_guard lock(mutex_);
  pending_ = false;
}

bool FrameHandOver::Pending() const {
  std::lock_guard lock(mutex_);
  return pending_;
}

}  // namespace camera_ui
