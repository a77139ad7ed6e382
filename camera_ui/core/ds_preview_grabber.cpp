/*
 * Runs a grab loop on its own thread: each frame is fetched into a private buffer, measured,
 * published, recorded if wanted, and then swapped into the slot that snapshots copy from. Size and
 * buffers are set up before the thread starts and replaced only after it has been joined, so the
 * loop reads them without a lock. What both threads touch meanwhile is either atomic or behind its
 * own mutex: the newest frame, the crop and the recorder.
 */
#include "camera_ui/core/ds_preview_grabber.h"

#include <algorithm>
#include <new>

#include "camera_ui/core/camera_messages.h"
#include "camera_ui/core/ds_camera_calls.h"
#include "platform/clock.h"

namespace camera_ui {
namespace {

constexpr std::size_t kBytesPerPixel = 3;

}  // namespace

DSPreviewGrabber::DSPreviewGrabber(DSCameraCalls& calls, DisplaySink& sink)
    : calls_(calls), sink_(sink) {}

DSPreviewGrabber::~DSPreviewGrabber() {
  // The thread uses this object's members, and destroying a joinable std::thread would terminate
  // the program.
  StopThread();
}

void DSPreviewGrabber::SetNotifyWindow(HWND frame) {
  notify_ = frame;
}

void DSPreviewGrabber::SetFrameCountLabel(std::string label) {
  frame_count_label_ = std::move(label);
}

void DSPreviewGrabber::SetRecorder(FrameRecorder* recorder) {
  // Record holds this mutex for a whole write, so setting the recorder waits for that write, and
  // the old recorder is out of use on return.
  std::lock_guard lock(recorder_mutex_);
  recorder_ = recorder;
}

bool DSPreviewGrabber::StartPreview() {
  if (GetRunState() != kStopped || thread_running_)
    return false;
  if (!AllocateForCurrentSize(0))
    return false;
  StartThread();
  return true;
}

void DSPreviewGrabber::StopPreview() {
  if (GetRunState() != kRunning)
    return;
  // Joined before the buffers go, because the loop reads and swaps them.
  StopThread();
  FreeBuffers();
}

bool DSPreviewGrabber::AllocateForCurrentSize(std::size_t slack) {
  FreeBuffers();
  int width = 0;
  int height = 0;
  if (calls_.GetImageSize(width, height) != 1 || width <= 0 || height <= 0)
    return false;
  const std::size_t bytes =
      static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * kBytesPerPixel + slack;
  try {
    // Both buffers get the same size because they trade places after each frame.
    frame_.assign(bytes, 0);
    std::lock_guard lock(latest_mutex_);
    latest_.assign(bytes, 0);
    has_latest_ = false;
  } catch (const std::bad_alloc&) {
    // Unwinding has already released latest_mutex_ here, so FreeBuffers can lock it again.
    FreeBuffers();
    return false;
  }
  width_ = width;
  height_ = height;
  buffer_bytes_ = bytes;
  // Numbering starts again, so the first frame in the new buffers is number 1.
  grabbed_ = 0;
  rate_.Reset();
  // Must follow the new width_ and height_, from which it builds the whole-image crop.
  RestoreCrop();
  return true;
}

void DSPreviewGrabber::FreeBuffers() {
  buffer_bytes_ = 0;
  frame_ = {};
  crop_buffer_ = {};
  std::lock_guard lock(latest_mutex_);
  latest_ = {};
  has_latest_ = false;
}

void DSPreviewGrabber::StartThread() {
  if (thread_running_ || buffer_bytes_ == 0)
    return;
  // Set before the thread exists; otherwise the loop could see kStopped and end at once.
  run_state_ = kRunning;
  rate_.Restart();
  thread_ = std::thread([this] { GrabThreadProc(); });
  thread_running_ = true;
}

void DSPreviewGrabber::StopThread() {
  // Cleared before the join, since the loop ends only when it reads this state.
  run_state_ = kStopped;
  if (thread_.joinable())
    thread_.join();
  thread_running_ = false;
}

void DSPreviewGrabber::GrabThreadProc() {
  platform::Clock& clock = platform::CurrentClock();
  while (run_state_.load() == kRunning) {
    if (!GrabOne()) {
      // The camera has gone or is silent: ask again later, not at once.
      clock.SleepMs(kGrabRetryMs);
      continue;
    }
    clock.SleepMs(kFramePauseMs);
  }
}

bool DSPreviewGrabber::GrabOne() {
  // Leaves out any slack, so the bytes beyond the picture are not measured, shown or recorded.
  const std::size_t frame_bytes =
      static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * kBytesPerPixel;
  if (calls_.GrabFrame(frame_) != 1)
    return false;
  const std::uint64_t number = grabbed_.load() + 1;
  rate_.Tick(platform::CurrentClock().NowUs());
  const std::span<const std::uint8_t> frame(frame_.data(), frame_bytes);
  const int brightness =
      Brightness(frame, static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
  PostMessage(notify_.load(), WM_FRAME_BRIGHTNESS, static_cast<WPARAM>(brightness), 0);
  DisplayedFrame shown;
  shown.rgb24 = frame;
  shown.width = width_;
  shown.height = height_;
  // Read once per frame, so a crop set during the publish shows from the next frame on.
  shown.crop = Crop();
  shown.number = number;
  sink_.Publish(shown);
  Record(frame, number);
  {
    std::lock_guard lock(latest_mutex_);
    // Exchanges storage without copying pixels; it comes last because the sink and the recorder
    // read the pixels through frame_'s memory, and the next grab then overwrites the older frame.
    latest_.swap(frame_);
    has_latest_ = true;
  }
  // Counted once shown, recorded and kept.
  grabbed_ = number;
  return true;
}

void DSPreviewGrabber::Record(std::span<const std::uint8_t> frame, std::uint64_t) {
  std::lock_guard lock(recorder_mutex_);
  if (recorder_ == nullptr || !recorder_->Recording())
    return;
  int written = 0;
  // Rectangle and flag come from one lock, so they belong together even if the crop changes now.
  const auto [crop, cropped] = CropState();
  if (cropped) {
    crop_buffer_.resize(static_cast<std::size_t>(crop.Width()) *
                        static_cast<std::size_t>(crop.Height()) * kBytesPerPixel);
    CopyCropRegion(crop, frame, width_, height_, crop_buffer_);
    written = recorder_->WriteFrame(crop_buffer_, crop.Width(), crop.Height());
  } else {
    written = recorder_->WriteFrame(frame, width_, height_);
  }
  platform::PostMessageText(notify_.load(), WM_STATUS_TEXT, 0,
                            frame_count_label_ + " " + std::to_string(written));
}

int DSPreviewGrabber::Brightness(std::span<const std::uint8_t> bgr24, std::size_t pixels) {
  // 64 bits: a full-HD frame of white already passes 2^32.
  std::uint64_t sum = 0;
  // Keeps the loop inside the span when it holds fewer pixels than stated.
  const std::size_t count = std::min(pixels, bgr24.size() / kBytesPerPixel);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* pixel = bgr24.data() + i * kBytesPerPixel;
    sum += static_cast<std::uint64_t>(pixel[2]) + 6u * pixel[1] + 3u * pixel[0];
  }
  // The added one prevents a division by zero for an empty frame. It also rounds down slightly: a
  // full-HD white frame gives 2549, then 254.
  return static_cast<int>(sum / (static_cast<std::uint64_t>(pixels) + 1) / 10);
}

CropRect DSPreviewGrabber::Crop() const {
  std::lock_guard lock(crop_mutex_);
  return crop_;
}

bool DSPreviewGrabber::CropActive() const {
  std::lock_guard lock(crop_mutex_);
  return crop_active_;
}

void DSPreviewGrabber::SetCrop(const CropRect& crop) {
  std::lock_guard lock(crop_mutex_);
  crop_ = crop;
  crop_active_ = true;
}

void DSPreviewGrabber::RestoreCrop() {
  std::lock_guard lock(crop_mutex_);
  // With no crop active crop_ still holds the full picture, so GrabOne can publish it without
  // looking at the flag.
  crop_ = WholeImage(width_, height_);
  crop_active_ = false;
}

std::pair<CropRect, bool> DSPreviewGrabber::CropState() const {
  std::lock_guard lock(crop_mutex_);
  return {crop_, crop_active_};
}

std::optional<DSPreviewGrabber::Shot> DSPreviewGrabber::CopyShot() const {
  // Fetched before latest_mutex_ is taken, so the two locks are not held together.
  const auto [crop, cropped] = CropState();
  // Held through the copy, since the grab thread would otherwise swap latest_ away under it.
  std::lock_guard lock(latest_mutex_);
  if (!has_latest_)
    return std::nullopt;
  Shot shot;
  const std::size_t frame_bytes =
      static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * kBytesPerPixel;
  if (cropped) {
    shot.width = crop.Width();
    shot.height = crop.Height();
    shot.pixels.resize(static_cast<std::size_t>(shot.width) *
                       static_cast<std::size_t>(shot.height) * kBytesPerPixel);
    CopyCropRegion(crop, std::span(latest_.data(), frame_bytes), width_, height_, shot.pixels);
  } else {
    shot.width = width_;
    shot.height = height_;
    shot.pixels.assign(latest_.begin(), latest_.begin() + static_cast<std::ptrdiff_t>(frame_bytes));
  }
  return shot;
}

}  // namespace camera_ui
