// Time for the camera code: milliseconds on a monotonic clock, sleeping, and
// timed waits. The real clock is steady_clock; tests install a ManualClock and
// move time themselves, so exposure and time-out logic is tested without waiting.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary fixed start (64-bit: never wraps).
  virtual std::uint64_t NowMs() const = 0;
  // Microseconds on the same time line, for rates measured between frames.
  // Clocks that only count milliseconds give those.
  virtual std::uint64_t NowUs() const { return NowMs() * 1000; }
  virtual void SleepMs(std::uint64_t ms) = 0;
  // Waits on `cv` (with `lock` held on entry and exit) until `done` is true or
  // this clock reaches `deadline_ms`. Returns the last value of `done`.
  virtual bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                         std::uint64_t deadline_ms, const std::function<bool()>& done) = 0;
};

class RealClock final : public Clock {
 public:
  std::uint64_t NowMs() const override;
  std::uint64_t NowUs() const override;
  void SleepMs(std::uint64_t ms) override;
  bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                 std::uint64_t deadline_ms, const std::function<bool()>& done) override;
};

// A clock that moves only when told. With advance_on_sleep, SleepMs moves the
// clock itself (a single-threaded simulation); otherwise a sleeper waits until
// another thread has advanced the clock far enough.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(std::uint64_t start_ms = 0, bool advance_on_sleep = false)
      : now_(start_ms), advance_on_sleep_(advance_on_sleep) {}

  std::uint64_t NowMs() const override { return now_.load(); }
  void SleepMs(std::uint64_t ms) override;
  bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                 std::uint64_t deadline_ms, const std::function<bool()>& done) override;

  void Advance(std::uint64_t ms) { now_ += ms; }
  void Set(std::uint64_t now_ms) { now_ = now_ms; }

  // The latest time at which a sleeper or waiter looked at this clock and went
  // on waiting (0 before any did). A test that has moved the clock waits for
  // this to reach the new time: then the other thread has seen it, and what it
  // did about it can be checked.
  std::uint64_t StillWaitingAt() const { return still_waiting_at_.load(); }

 private:
  void RecordStillWaiting(std::uint64_t now);

  std::atomic<std::uint64_t> now_;
  bool advance_on_sleep_;
  std::atomic<std::uint64_t> still_waiting_at_{0};
};

// The clock the camera code uses: the real clock unless a test installed another.
Clock& CurrentClock();

// Installs a clock for the lifetime of this object (tests).
class ScopedClock {
 public:
  explicit ScopedClock(Clock& clock);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  Clock* previous_;
};

}  // namespace platform
