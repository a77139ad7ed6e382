// Where the frames of camera id 0 are shown: each converted frame is posted
// to the owner window as QVV_WM_VIDEO_FRAME, with at most one waiting. A frame
// that comes while one waits is dropped, so a busy window never falls behind.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/messages.h"
#include "video_device/frame_converter.h"

namespace camera_api {

class VideoWindow {
 public:
  // null: frames are not shown.
  void SetOwner(HWND owner) { owner_.store(owner); }
  HWND Owner() const { return owner_.load(); }
  // Capture thread: posts a copy of the frame unless one is waiting.
  void Show(const std::uint8_t* pixels, const video_device::OutputLayout& layout);
  bool FrameWaiting() const { return waiting_->load(); }

 private:
  std::atomic<HWND> owner_{nullptr};
  // Shared with the message in flight, which clears it when it is gone.
  std::shared_ptr<std::atomic<bool>> waiting_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace camera_api
