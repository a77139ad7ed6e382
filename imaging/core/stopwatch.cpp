/*
 * Measures elapsed seconds as the difference between two readings of a replaceable tick counter,
 * divided by its frequency; Stop works from the reading that the last Start stored.
 */
#include "imaging/core/stopwatch.h"

#include <chrono>

namespace imaging {

TickCounter SteadyTickCounter() {
  using std::chrono::steady_clock;
  return {[] {
            return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                 steady_clock::now().time_since_epoch())
                                                 .count());
          },
          1'000'000'000};
}

Stopwatch::Stopwatch(TickCounter counter) : counter_(std::move(counter)) {}

void Stopwatch::Start() {
  if (counter_.now)
    start_ = counter_.now();
}

void Stopwatch::Stop() {
  if (counter_.frequency == 0 || !counter_.now) {
    elapsed_ = -1.0f;
    return;
  }
  // Subtracting as integers keeps large readings exact. With the nanosecond counter, 1,500,000,000
  // ticks give 1.5 seconds.
  const std::int64_t ticks = counter_.now() - start_.load();
  elapsed_ =
      static_cast<float>(static_cast<double>(ticks) / static_cast<double>(counter_.frequency));
}

}  // namespace imaging
