/*
 * Hands converted pictures from a publishing side to a painting side through three buffers.
 * Publish converts into back_ without the lock and then swaps it with middle_; Take swaps middle_
 * with front_ when something new is there. The mutex covers just the swaps, flags and counters, so
 * a slow conversion does not hold up painting. Because back_ and front_ are used outside the lock,
 * there must be one publisher and one taker at a time. An untaken picture is replaced by the next.
 */
#include "camera_ui/latest_frame_slot.h"

#include <algorithm>
#include <utility>

namespace camera_ui {

LatestFrameSlot::LatestFrameSlot(std::function<void()> request_repaint)
    : request_repaint_(std::move(request_repaint)) {}

void LatestFrameSlot::ConvertCrop(const DisplayedFrame& frame, SlotPicture& picture) {
  CropRect crop = frame.crop;
  crop.left = std::max(crop.left, 0);
  crop.top = std::max(crop.top, 0);
  crop.right = std::min(crop.right, frame.width);
  crop.bottom = std::min(crop.bottom, frame.height);
  const int width = std::max(crop.Width(), 0);
  const int height = std::max(crop.Height(), 0);
  const std::size_t stride = static_cast<std::size_t>(frame.width) * 3;
  // A buffer too short for its stated size yields a 0 x 0 picture instead of a read past its end.
  if (frame.rgb24.size() < stride * frame.height) {
    picture.width = picture.height = 0;
    return;
  }
  picture.pixels.resize(static_cast<std::size_t>(width) * height);
  picture.width = width;
  picture.height = height;
  picture.number = frame.number;
  // With a height of 480 and a crop top of 10, the first output row is read from stored row 469.
  for (int y = 0; y < height; ++y) {
    // Stored rows run bottom-up: the crop's top row is stored last.
    const std::uint8_t* in = frame.rgb24.data() +
                             static_cast<std::size_t>(frame.height - 1 - crop.top - y) * stride +
                             static_cast<std::size_t>(crop.left) * 3;
    std::uint32_t* out = picture.pixels.data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x, in += 3) {
      // The input bytes are blue, green, red: 10, 20, 30 in hexadecimal become 0xFF302010, fully
      // opaque.
      out[x] = 0xFF000000u | (static_cast<std::uint32_t>(in[2]) << 16) |
               (static_cast<std::uint32_t>(in[1]) << 8) | in[0];
    }
  }
}

void LatestFrameSlot::Publish(const DisplayedFrame& frame) {
  ConvertCrop(frame, back_);
  bool ask = false;
  {
    std::lock_guard lock(mutex_);
    std::swap(back_, middle_);
    fresh_ = true;
    ++published_;
    // Only the first publish since the last Take asks for a repaint, so requests do not pile up.
    // The request itself is made after the lock is released, since a callback that called Take
    // directly would otherwise deadlock.
    ask = !std::exchange(repaint_asked_, true);
  }
  if (ask && request_repaint_)
    request_repaint_();
}

const SlotPicture& LatestFrameSlot::Take() {
  std::lock_guard lock(mutex_);
  if (fresh_) {
    std::swap(middle_, front_);
    fresh_ = false;
    ++taken_;
  }
  // This is cleared even when nothing was fresh, so that the next Publish asks again. The returned
  // reference shows the same picture until a later Take swaps front_.
  repaint_asked_ = false;
  return front_;
}

std::uint64_t LatestFrameSlot::Published() const {
  std::lock_guard lock(mutex_);
  return published_;
}

std::uint64_t LatestFrameSlot::Taken() const {
  std::lock_guard lock(mutex_);
  return taken_;
}

}  // namespace camera_ui
