// The program's own pseudo-random generator for image effects and generated
// artwork: values 0..32767, seedable, and the same sequence on every machine,
// so that results which contain noise can be reproduced exactly in tests.
#pragma once

#include <cstdint>

namespace platform {

class Random15 {
 public:
  static constexpr int kMax = 32767;

  explicit Random15(std::uint32_t seed = 1) : state_(seed) {}

  void Seed(std::uint32_t seed) { state_ = seed; }

  // The next value, 0..kMax. A linear congruential step whose upper bits
  // carry the value; the low bits of such a generator repeat too quickly.
  int Next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFFu);
  }

  int operator()() { return Next(); }

 private:
  std::uint32_t state_;
};

}  // namespace platform
