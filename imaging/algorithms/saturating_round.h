// Whole numbers from fractional ones for values that may come from files or
// users: saturated to the 32-bit range of the commands' parameters, 0 for
// not-a-number, never undefined.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace imaging {

inline std::int32_t SaturateToInt32(double whole) {
  if (std::isnan(whole))
    return 0;
  constexpr double kMin = std::numeric_limits<std::int32_t>::min();
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(whole, kMin, kMax));
}

// The nearest whole number (halves away from zero).
inline std::int32_t RoundToInt32(double value) {
  return SaturateToInt32(std::round(value));
}

// Truncated toward zero.
inline std::int32_t TruncateToInt32(double value) {
  return SaturateToInt32(std::trunc(value));
}

}  // namespace imaging
