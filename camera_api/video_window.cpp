#include "camera_api/video_window.h"

#include <cstring>
#include <vector>

#include "camera_api/qvvcamera.h"

namespace camera_api {
namespace {

// Owns the frame while the message travels; handled or dropped, it frees the
// slot for the next frame.
struct FramePayload final : platform::MessagePayload {
  explicit FramePayload(std::shared_ptr<std::atomic<bool>> waiting) : waiting(std::move(waiting)) {}
  ~FramePayload() override { waiting->store(false); }

  std::shared_ptr<std::atomic<bool>> waiting;
  std::vector<std::uint8_t> bytes;
  QvVideoFrame frame{};
};

}  // namespace

void VideoWindow::Show(const std::uint8_t* pixels, const video_device::OutputLayout& layout) {
  const HWND owner = owner_.load();
  if (owner == nullptr || waiting_->exchange(true))
    return;
  auto payload = std::make_unique<FramePayload>(waiting_);
  payload->bytes.assign(pixels, pixels + layout.PaddedBytes());
  payload->frame = {layout.width, layout.height, static_cast<int>(layout.stride),
                    payload->bytes.data()};
  const auto lparam = reinterpret_cast<LPARAM>(&payload->frame);
  // A dead window drops the payload at once, which frees the slot again.
  platform::PostMessageWithPayload(owner, QVV_WM_VIDEO_FRAME, 0, lparam, std::move(payload));
}

}  // namespace camera_api
