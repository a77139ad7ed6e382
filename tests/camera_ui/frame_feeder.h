// A camera that delivers frames when the test says: each grab takes one
// queued frame (every sample one raw value) and moves the test clock on by the
// frame's interval; without a queued frame the grab fails after a moment, as
// a camera with nothing ready yet.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>

#include "tests/camera_ui/test_clock.h"

namespace camera_ui::test {

class FrameFeeder {
 public:
  FrameFeeder(TestClock& clock, int width, int height)
      : clock_(clock), samples_(static_cast<std::size_t>(width) * height) {}

  void Queue(std::uint8_t value, std::uint64_t interval_us = 40'000) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back({value, interval_us});
    }
    cv_.notify_all();
  }

  // The camera's GrabFrame.
  int Grab(std::span<std::uint8_t> raw) {
    asked_after_ = delivered_.load();
    std::unique_lock lock(mutex_);
    if (!cv_.wait_for(lock, std::chrono::milliseconds(2), [&] { return !queue_.empty(); }))
      return -3;
    const Frame frame = queue_.front();
    queue_.pop_front();
    lock.unlock();
    std::fill_n(raw.begin(), std::min(samples_, raw.size()), frame.value);
    clock_.AdvanceUs(frame.interval_us);
    ++delivered_;
    return 1;
  }

  int Delivered() const { return delivered_.load(); }
  // Whether a grab began after the frames delivered so far numbered n: the
  // grab thread is then done with the n-th frame (counted and handed over).
  bool AskedAfter(int n) const { return asked_after_.load() >= n; }

 private:
  struct Frame {
    std::uint8_t value;
    std::uint64_t interval_us;
  };
  TestClock& clock_;
  const std::size_t samples_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Frame> queue_;
  std::atomic<int> delivered_{0};
  std::atomic<int> asked_after_{0};
};

}  // namespace camera_ui::test
