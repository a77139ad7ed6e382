// The random numbers of the noise effects (Add Noise, Jitter): one generator
// for the whole process, never reseeded, so a picture gets the same pattern
// from run to run of the program. Documents run their effects on their own
// worker threads, so the draws are serialised; an effect draws one row's worth
// at a time to keep the lock out of the pixel loop.
#pragma once

#include <functional>
#include <span>

namespace imaging {

// Fills out with the next values (0..32767) of the process-wide generator.
void DrawEffectRandom(std::span<int> out);

// Scales a value of the generator to [0, 1]: the single-precision 1 / 32767.
constexpr double kEffectRandomScale = 3.0518509e-05f;

// Tests put a generator of their own in place of the process-wide one while
// this object lives.
class ScopedEffectRandom {
 public:
  explicit ScopedEffectRandom(std::function<int()> generator);
  ~ScopedEffectRandom();
  ScopedEffectRandom(const ScopedEffectRandom&) = delete;
  ScopedEffectRandom& operator=(const ScopedEffectRandom&) = delete;

 private:
  std::function<int()> previous_;
};

}  // namespace imaging
