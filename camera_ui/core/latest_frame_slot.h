// The newest frame for a window to paint. The display thread publishes into a
// slot under a lock and asks for a repaint only when none is outstanding; the
// window's thread takes the newest frame when it paints. Three pictures
// rotate by exchange, so neither side copies the other's and a frame is
// handed to the painter at most once.
//
// The published picture is the crop, top-down, one 32-bit word per pixel
// (0xFFRRGGBB, the layout of QImage::Format_RGB32), ready to draw. When the
// window is smaller than the crop, the picture is sampled down to the
// window's size on the display thread (nearest pixel, as the painter would
// scale it), so the window's thread only copies it to the screen.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "camera_ui/core/display_sink.h"

namespace camera_ui {

struct SlotPicture {
  std::vector<std::uint32_t> pixels;
  int width = 0;
  int height = 0;
  std::uint64_t number = 0;  // 0: nothing published yet
};

class LatestFrameSlot final : public DisplaySink {
 public:
  // Called on the display thread when a frame arrives and no repaint is
  // outstanding; it should queue one repaint of the window.
  explicit LatestFrameSlot(std::function<void()> request_repaint);

  void Publish(const DisplayedFrame& frame) override;

  // The size the window paints the picture at (0: as large as the crop).
  // Any thread.
  void SetTargetSize(int width, int height);

  // The painter's thread: the newest picture (the one taken before when
  // nothing new arrived). Valid until the next Take.
  const SlotPicture& Take();

  // How many frames were published, and taken fresh by the painter.
  std::uint64_t Published() const;
  std::uint64_t Taken() const;

  // The conversion Publish does: the crop of a bottom-up RGB24 frame into a
  // top-down RGB32 picture of at most target_width x target_height (0: the
  // crop's own size).
  static void ConvertCrop(const DisplayedFrame& frame, SlotPicture& picture, int target_width = 0,
                          int target_height = 0);

 private:
  std::function<void()> request_repaint_;
  std::atomic<int> target_width_{0};
  std::atomic<int> target_height_{0};
  SlotPicture back_;  // display thread only
  mutable std::mutex mutex_;
  SlotPicture middle_;  // guarded
  bool fresh_ = false;
  bool repaint_asked_ = false;
  std::uint64_t published_ = 0;
  std::uint64_t taken_ = 0;
  SlotPicture front_;  // painter only
};

}  // namespace camera_ui
