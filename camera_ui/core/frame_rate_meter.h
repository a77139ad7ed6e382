// The frame rate of a live preview, measured as its frames arrive: the rate
// between the last two frames, and the average over about the last second,
// which a recording starts its file with (the file is set to its real rate
// when it is finished; the average keeps what the encoder was told close to
// it).
//
// Threads: one thread ticks (the grab thread, while the preview runs; the
// window's thread resets it while that thread is stopped); any thread reads.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>

namespace camera_ui {

class FrameRateMeter {
 public:
  // How far back the average looks.
  static constexpr std::uint64_t kAverageWindowUs = 1'000'000;

  // Forgets the frames' times (a restarted preview): the rates stay until
  // two new frames give new ones.
  void Restart();
  // Forgets the rates too (another picture size): 0 until two new frames.
  void Reset();
  // A frame arrived at `now_us` (microseconds on the platform clock).
  void Tick(std::uint64_t now_us);

  // Frames per second between the last two frames; 0 before the second.
  float Latest() const { return latest_.load(); }
  // Frames per second over the frames of the last kAverageWindowUs (at
  // least the last two); 0 before the second frame.
  float Average() const { return average_.load(); }

 private:
  std::atomic<float> latest_{0.0f};
  std::atomic<float> average_{0.0f};
  std::deque<std::uint64_t> times_;  // the ticking thread's
};

}  // namespace camera_ui
