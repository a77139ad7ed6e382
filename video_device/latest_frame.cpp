/*
 * Keeps the newest complete frame for callers slower than the camera. FrameReady swaps the two
 * buffers and raises frames_, and FetchNewer waits until frames_ has passed fetched_. If three
 * frames arrive between two fetches, the second fetch gets the third.
 */
#include "video_device/latest_frame.h"

#include <cstring>

#include "platform/clock.h"

namespace video_device {

void LatestFrame::Prepare(const OutputLayout& layout) {
  std::lock_guard lock(mutex_);
  front_.assign(layout.Bytes(), 0);
  back_.assign(layout.Bytes(), 0);
  frames_ = 0;
  fetched_ = 0;
  open_ = true;
  lost_ = false;
}

void LatestFrame::Close() {
  std::lock_guard lock(mutex_);
  open_ = false;
  arrived_.notify_all();
}

bool LatestFrame::FetchNewer(std::uint8_t* out, std::uint64_t timeout_ms) {
  std::unique_lock lock(mutex_);
  platform::Clock& clock = platform::CurrentClock();
  const bool newer = clock.WaitUntil(lock, arrived_, clock.NowMs() + timeout_ms,
                                     [&] { return !open_ || lost_ || frames_ > fetched_; });
  // Closing or losing the stream also ends the wait, and then even an unfetched frame is withheld.
  if (!newer || !open_ || lost_ || frames_ <= fetched_)
    return false;
  std::memcpy(out, front_.data(), front_.size());
  fetched_ = frames_;
  return true;
}

void LatestFrame::FrameReady(std::uint64_t, double) {
  std::lock_guard lock(mutex_);
  front_.swap(back_);
  ++frames_;
  arrived_.notify_all();
}

void LatestFrame::StreamLost() {
  std::lock_guard lock(mutex_);
  lost_ = true;
  arrived_.notify_all();
}

}  // namespace video_device
