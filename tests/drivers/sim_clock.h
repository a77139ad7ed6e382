// A clock for driving the simulated camera without waiting: a sleep moves the
// time by the time slept (the simulated bus waits for a frame by sleeping in
// steps) and a timed wait jumps to its deadline. A test can hold the sleepers
// of every other thread in place, to look at the driver in the middle of a
// setting or a read while its own thread goes on.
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
    if (hold_.load() && std::this_thread::get_id() != holder_.load()) {
      ++sleepers_;
      while (hold_.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      --sleepers_;
    }
    now_ += ms;
  }

  bool WaitUntil(std::unique_lock<std::mutex>&, std::condition_variable&, std::uint64_t deadline_ms,
                 const std::function<bool()>& done) override {
    for (;;) {
      if (done()) {
        return true;
      }
      if (NowMs() >= deadline_ms) {
        return false;
      }
      MoveTo(deadline_ms);
    }
  }

  void Advance(std::uint64_t ms) { now_ += ms; }
  // Moves forward to `ms` (never back).
  void MoveTo(std::uint64_t ms) {
    std::uint64_t now = now_.load();
    while (now < ms && !now_.compare_exchange_weak(now, ms)) {
    }
  }
  // While held, a sleep on any thread but the caller's waits for the release.
  void HoldOtherThreads(bool hold) {
    holder_ = std::this_thread::get_id();
    hold_ = hold;
  }
  // Threads waiting in a held sleep.
  int HeldSleepers() const { return sleepers_.load(); }

 private:
  std::atomic<std::uint64_t> now_;
  std::atomic<bool> hold_{false};
  std::atomic<std::thread::id> holder_{};
  std::atomic<int> sleepers_{0};
};

// Polls `condition` in real time for up to thirty seconds (sanitizer builds
// on a busy machine are slow; a passing test returns as soon as it holds).
inline bool Eventually(const std::function<bool()>& condition) {
  for (int i = 0; i < 30000; ++i) {
    if (condition()) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return condition();
}

}  // namespace testing_support
