// The document's stopwatch: how long the last file read, save or operation
// took, for the status bar. It reads a high-resolution counter in 64-bit ticks;
// a counter whose frequency is 0 (none on this machine) gives -1 seconds.
// Start and Stop may run on the worker thread while the user-interface thread
// reads the last result.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace imaging {

struct TickCounter {
  std::function<std::int64_t()> now;
  std::int64_t frequency = 0;  // ticks per second
};

// The steady clock in nanoseconds.
TickCounter SteadyTickCounter();

class Stopwatch {
 public:
  explicit Stopwatch(TickCounter counter = SteadyTickCounter());

  // Only while the stopwatch is not in use.
  void SetCounter(TickCounter counter) { counter_ = std::move(counter); }

  void Start();
  // Stores the seconds since Start.
  void Stop();
  float ElapsedSeconds() const { return elapsed_.load(); }

 private:
  TickCounter counter_;
  std::atomic<std::int64_t> start_{0};
  std::atomic<float> elapsed_{0.0f};
};

}  // namespace imaging
