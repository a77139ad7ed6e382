/*
 * Supplies the time, sleeps and condition waits behind CurrentClock, which reads one process-wide
 * atomic pointer that ScopedClock swaps and restores. Both WaitUntil loops test the condition
 * before the deadline, so a condition already true wins even when time has run out. The real clock
 * waits for the time that remains, while the manual one polls, because moving its time notifies
 * nobody.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace platform {
namespace {

RealClock real_clock;
std::atomic<Clock*> current_clock{&real_clock};

// How often a waiter on the manual clock looks at the time again. Only tests use
// that clock, so a short real-time poll is simpler than waking every waiter.
constexpr auto kManualPoll = std::chrono::milliseconds(1);

}  // namespace

std::uint64_t RealClock::NowMs() const {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::uint64_t RealClock::NowUs() const {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

void RealClock::SleepMs(std::uint64_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool RealClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                          std::uint64_t deadline_ms, const std::function<bool()>& done) {
  for (;;) {
    if (done())
      return true;
    const std::uint64_t now = NowMs();
    if (now >= deadline_ms)
      return false;
    // The wait can end early, so each round works out the remainder again: deadline 500 at time
    // 380 waits at most 120 ms. The check above keeps the unsigned subtraction from wrapping.
    cv.wait_for(lock, std::chrono::milliseconds(deadline_ms - now));
  }
}

void ManualClock::SleepMs(std::uint64_t ms) {
  if (advance_on_sleep_) {
    Advance(ms);
    return;
  }
  const std::uint64_t until = NowMs() + ms;
  for (std::uint64_t now = NowMs(); now < until; now = NowMs()) {
    RecordStillWaiting(now);
    std::this_thread::sleep_for(kManualPoll);
  }
}

bool ManualClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                            std::uint64_t deadline_ms, const std::function<bool()>& done) {
  for (;;) {
    if (done())
      return true;
    const std::uint64_t now = NowMs();
    if (now >= deadline_ms)
      return false;
    RecordStillWaiting(now);
    cv.wait_for(lock, kManualPoll);
  }
}

void ManualClock::RecordStillWaiting(std::uint64_t now) {
  // Raises the maximum without a lock: a failed exchange reloads seen, and the loop stops once an
  // equal or later time is stored.
  std::uint64_t seen = still_waiting_at_.load();
  while (seen < now && !still_waiting_at_.compare_exchange_weak(seen, now)) {
  }
}

Clock& CurrentClock() {
  return *current_clock.load();
}

// Nested scopes must end in reverse order, since each puts back the pointer it found.
ScopedClock::ScopedClock(Clock& clock) : previous_(current_clock.exchange(&clock)) {}

ScopedClock::~ScopedClock() {
  current_clock.store(previous_);
}

}  // namespace platform
