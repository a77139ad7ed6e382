/*
 * Keeps one flag under a mutex: Set wakes all waiters, and each rechecks the flag under the lock,
 * so an auto-reset event lets one through per Set.
 */
#include "platform/event.h"

namespace platform {

void Event::Set() {
  {
    std::lock_guard lock(mutex_);
    set_ = true;
  }
  cv_.notify_all();
}

void Event::Reset() {
  std::lock_guard lock(mutex_);
  set_ = false;
}

bool Event::IsSet() const {
  std::lock_guard lock(mutex_);
  return set_;
}

bool Event::Wait(std::uint64_t timeout_ms) {
  std::unique_lock lock(mutex_);
  bool signalled;
  if (timeout_ms == kInfinite) {
    cv_.wait(lock, [this] { return set_; });
    signalled = true;
  } else {
    Clock& clock = CurrentClock();
    const std::uint64_t now = clock.NowMs();
    // Caps the deadline, as a huge time-out would otherwise wrap round to a time already past.
    const std::uint64_t deadline = timeout_ms > UINT64_MAX - now ? UINT64_MAX : now + timeout_ms;
    signalled = clock.WaitUntil(lock, cv_, deadline, [this] { return set_; });
  }
  if (signalled && !manual_reset_)
    set_ = false;
  return signalled;
}

}  // namespace platform
