// A clock for driving the simulated camera without waiting: time jumps ahead
// to whatever a waiter waits for (the end of an exposure, a time-out) and a
// sleep moves it by the time slept. Tests can hold sleepers or waiters in
// place to look at the driver in the middle of a setting or a read.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/clock.h"

namespace testing_support {

class SimClock final : public platform::Clock {
 public:
  explicit SimClock(std::uint64_t start_ms = 1'000'000) : now_(start_ms) {}

  std::uint64_t NowMs() const override { return now_.load(); }

  void SleepMs(std::uint64_t ms) override {
    ++sleepers_;
    while (hold_sleeps_.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    now_ += ms;
    --sleepers_;
  }

  bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                 std::uint64_t deadline_ms, const std::function<bool()>& done) override {
    for (;;) {
      if (done()) {
        return true;
      }
      if (NowMs() >= deadline_ms) {
        return false;
      }
      if (!hold_waits_.load()) {
        MoveTo(deadline_ms);
        continue;
      }
      cv.wait_for(lock, std::chrono::milliseconds(1));
    }
  }

  void Advance(std::uint64_t ms) { now_ += ms; }
  // Moves forward to `ms` (never back).
  void MoveTo(std::uint64_t ms) {
    std::uint64_t now = now_.load();
    while (now < ms && !now_.compare_exchange_weak(now, ms)) {
    }
  }
  void HoldSleeps(bool hold) { hold_sleeps_ = hold; }
  void HoldWaits(bool hold) { hold_waits_ = hold; }
  int Sleepers() const { return sleepers_.load(); }

 private:
  std::atomic<std::uint64_t> now_;
  std::atomic<bool> hold_sleeps_{false};
  std::atomic<bool> hold_waits_{false};
  std::atomic<int> sleepers_{0};
};

// Polls `condition` in real time for up to five seconds.
inline bool Eventually(const std::function<bool()>& condition) {
  for (int i = 0; i < 5000; ++i) {
    if (condition()) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return condition();
}

}  // namespace testing_support
