// A clock for the camera windows' threaded tests. Time moves when the test
// says (Advance), and, when asked, with every sleep (each thread that polls
// then moves simulated time on by what it slept). A sleep also gives the CPU
// away for a moment of real time, so threads that poll simulated time do not
// spin. Timed waits watch the clock and their condition in real time. The
// clock counts how long each thread slept, so a test can see a back-off.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

#include "platform/clock.h"

namespace camera_ui::test {

class TestClock final : public platform::Clock {
 public:
  // With advance_on_sleep, only sleeps of at most longest_advancing_sleep_ms
  // move the clock: a simulated camera waits for its frame in short steps,
  // while the preview's threads poll in longer ones, so the camera alone can
  // be made to drive the time.
  explicit TestClock(bool advance_on_sleep, std::uint64_t longest_advancing_sleep_ms = UINT64_MAX,
                     std::uint64_t start_ms = 1'000'000)
      : now_us_(start_ms * 1000),
        advance_on_sleep_(advance_on_sleep),
        longest_advancing_sleep_ms_(longest_advancing_sleep_ms) {}

  std::uint64_t NowMs() const override { return now_us_.load() / 1000; }
  std::uint64_t NowUs() const override { return now_us_.load(); }

  void SleepMs(std::uint64_t ms) override {
    {
      std::lock_guard lock(mutex_);
      slept_ms_[std::this_thread::get_id()] += ms;
    }
    if (advance_on_sleep_.load() && ms <= longest_advancing_sleep_ms_)
      now_us_ += ms * 1000 * sleep_scale_.load();
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }

  bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                 std::uint64_t deadline_ms, const std::function<bool()>& done) override {
    for (;;) {
      if (done())
        return true;
      if (NowMs() >= deadline_ms)
        return false;
      cv.wait_for(lock, std::chrono::milliseconds(1));
    }
  }

  // Stops (or resumes) the sleeps moving the clock: what a step does while
  // no simulated time passes shows it waits for nothing on the clock.
  void SetAdvanceOnSleep(bool advance) { advance_on_sleep_ = advance; }
  // An advancing sleep moves the clock scale times as far as it asked: a
  // simulated camera that waits in short steps then gets through a long
  // exposure in fewer of them (and wakes up to a step late).
  void SetSleepScale(std::uint64_t scale) { sleep_scale_ = scale; }
  void AdvanceUs(std::uint64_t us) { now_us_ += us; }
  void AdvanceMs(std::uint64_t ms) { now_us_ += ms * 1000; }

  // Milliseconds a thread has slept so far.
  std::uint64_t SleptMs(std::thread::id thread) const {
    std::lock_guard lock(mutex_);
    const auto it = slept_ms_.find(thread);
    return it == slept_ms_.end() ? 0 : it->second;
  }

 private:
  std::atomic<std::uint64_t> now_us_;
  std::atomic<bool> advance_on_sleep_;
  std::atomic<std::uint64_t> sleep_scale_{1};
  const std::uint64_t longest_advancing_sleep_ms_;
  mutable std::mutex mutex_;
  std::map<std::thread::id, std::uint64_t> slept_ms_;
};

// Waits in real time, with a generous bound, until the condition holds (a
// broken test fails instead of hanging).
inline bool WaitFor(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

}  // namespace camera_ui::test
