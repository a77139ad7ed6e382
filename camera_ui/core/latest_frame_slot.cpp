#include "camera_ui/core/latest_frame_slot.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>
#include <utility>

namespace camera_ui {

LatestFrameSlot::LatestFrameSlot(std::function<void()> request_repaint)
    : request_repaint_(std::move(request_repaint)) {}

void LatestFrameSlot::SetTargetSize(int width, int height) {
  target_width_ = std::max(width, 0);
  target_height_ = std::max(height, 0);
}

namespace {

std::uint32_t Rgb32(const std::uint8_t* px) {
  return 0xFF000000u | (static_cast<std::uint32_t>(px[2]) << 16) |
         (static_cast<std::uint32_t>(px[1]) << 8) | px[0];
}

// The same from one four-byte load, for a pixel followed by another in its
// row: blue, green and red are already where the picture wants them, and
// the fourth byte (the next pixel's blue) becomes the alpha.
std::uint32_t Rgb32FollowedByPixel(const std::uint8_t* px) {
  if constexpr (std::endian::native != std::endian::little) {
    return Rgb32(px);
  } else {
    std::uint32_t bytes = 0;
    std::memcpy(&bytes, px, sizeof bytes);
    return bytes | 0xFF000000u;
  }
}

// One picture row from its source row: each picture column takes the source
// pixel at the byte offset its table names, or, unscaled, the next one. The
// columns are in order, so every pixel but the last is followed by another;
// the last may end the frame.
void ConvertRow(const std::uint8_t* in, std::span<const std::uint32_t> offsets, bool unscaled,
                std::uint32_t* out) {
  const std::size_t last = offsets.size() - 1;
  if (unscaled) {
    for (std::size_t x = 0; x < last; ++x)
      out[x] = Rgb32FollowedByPixel(in + x * 3);
    out[last] = Rgb32(in + last * 3);
    return;
  }
  for (std::size_t x = 0; x < last; ++x)
    out[x] = Rgb32FollowedByPixel(in + offsets[x]);
  out[last] = Rgb32(in + offsets[last]);
}

}  // namespace

void LatestFrameSlot::ConvertCrop(const DisplayedFrame& frame, SlotPicture& picture,
                                  int target_width, int target_height) {
  CropRect crop = frame.crop;
  crop.left = std::max(crop.left, 0);
  crop.top = std::max(crop.top, 0);
  crop.right = std::min(crop.right, frame.width);
  crop.bottom = std::min(crop.bottom, frame.height);
  const std::size_t stride = static_cast<std::size_t>(frame.width) * 3;
  if (crop.IsEmpty() || frame.rgb24.size() < stride * frame.height) {
    picture.width = picture.height = 0;
    return;
  }
  const int crop_width = crop.Width();
  const int crop_height = crop.Height();
  const int width = target_width > 0 ? std::min(crop_width, target_width) : crop_width;
  const int height = target_height > 0 ? std::min(crop_height, target_height) : crop_height;
  picture.pixels.resize(static_cast<std::size_t>(width) * height);
  picture.width = width;
  picture.height = height;
  picture.number = frame.number;
  // Byte offset in a stored row of the pixel each picture column shows.
  std::vector<std::uint32_t> offsets(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x) {
    offsets[x] = static_cast<std::uint32_t>(
        (crop.left + static_cast<std::int64_t>(x) * crop_width / width) * 3);
  }
  const bool unscaled = width == crop_width;
  for (int y = 0; y < height; ++y) {
    const int image_row =
        crop.top + static_cast<int>(static_cast<std::int64_t>(y) * crop_height / height);
    // Stored rows run bottom-up: the image's top row is stored last.
    const std::uint8_t* in =
        frame.rgb24.data() + static_cast<std::size_t>(frame.height - 1 - image_row) * stride;
    ConvertRow(in + (unscaled ? offsets[0] : 0), offsets, unscaled,
               picture.pixels.data() + static_cast<std::size_t>(y) * width);
  }
}

void LatestFrameSlot::Publish(const DisplayedFrame& frame) {
  ConvertCrop(frame, back_, target_width_, target_height_);
  bool ask = false;
  {
    std::lock_guard lock(mutex_);
    std::swap(back_, middle_);
    fresh_ = true;
    ++published_;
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
