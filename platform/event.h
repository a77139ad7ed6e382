// A Windows-style event: signalled or not, reset by hand (manual) or by the one
// waiter it releases (auto). Waits take a time-out on the current clock.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/clock.h"

namespace platform {

class Event {
 public:
  static constexpr std::uint64_t kInfinite = UINT64_MAX;

  explicit Event(bool manual_reset, bool initially_set = false)
      : manual_reset_(manual_reset), set_(initially_set) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();
  void Reset();
  bool IsSet() const;
  // True when the event was (or became) signalled within timeout_ms of the
  // current clock; an auto-reset event is then reset for the next waiter.
  bool Wait(std::uint64_t timeout_ms);

 private:
  const bool manual_reset_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  bool set_;
};

}  // namespace platform
