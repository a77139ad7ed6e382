/*
 * Gives the noise effects their random integers from one generator shared by all callers behind a
 * mutex, which a scoped object can override and then restore.
 */
#include "imaging/algorithms/effect_random.h"

#include <mutex>
#include <utility>

#include "platform/random15.h"

namespace imaging {
namespace {

struct EffectGenerator {
  std::mutex lock;
  platform::Random15 random;
  std::function<int()> replacement;  // a test's generator, or empty
};

EffectGenerator& Generator() {
  static EffectGenerator generator;
  return generator;
}

}  // namespace

void DrawEffectRandom(std::span<int> out) {
  EffectGenerator& g = Generator();
  std::lock_guard hold(g.lock);
  if (g.replacement) {
    for (int& v : out) {
      // The replacement runs with the lock held, so it must not call DrawEffectRandom or create a
      // ScopedEffectRandom itself: std::mutex is not recursive.
      v = g.replacement();
    }
    return;
  }
  for (int& v : out) {
    v = g.random.Next();
  }
}

ScopedEffectRandom::ScopedEffectRandom(std::function<int()> generator) {
  EffectGenerator& g = Generator();
  std::lock_guard hold(g.lock);
  previous_ = std::exchange(g.replacement, std::move(generator));
}

ScopedEffectRandom::~ScopedEffectRandom() {
  EffectGenerator& g = Generator();
  std::lock_guard hold(g.lock);
  g.replacement = std::move(previous_);
}

}  // namespace imaging
