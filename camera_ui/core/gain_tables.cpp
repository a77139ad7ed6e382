/*
 * Converts between 1-based slider indexes and gain registers by searching small constant tables.
 * The functions share one lookup, where an unlisted type yields an empty span, and each turns that
 * into its own fallback.
 */
#include "camera_ui/core/gain_tables.h"

#include <algorithm>
#include <span>
#include <vector>

namespace camera_ui {
namespace {

struct GainGroup {
  std::vector<int> types;
  std::vector<int> registers;  // index 1, 2, 3 ...
};

const std::vector<GainGroup> kGainGroups = {
    GainGroup{{10, 11, 16, 32, 36, 37}, {216, 345, 445, 504, 570}},
    GainGroup{{12, 13, 17, 23, 33}, {87, 171, 274, 345, 399, 445, 504, 570}},
    GainGroup{{14}, {180, 345, 445, 504}},
    GainGroup{{21}, {25, 87, 171, 274, 345, 399, 445, 504, 570}},
    // Two models with tables of equal values.
    GainGroup{{24}, {228, 400, 500, 571}},
    GainGroup{{25}, {228, 400, 500, 571}},
    GainGroup{{1, 3, 4, 8, 18, 26, 27, 34, 35}, {1, 8, 16, 32, 36, 40, 44, 48}},
    GainGroup{{30}, {8, 20, 44, 68, 100, 140, 180}},
    GainGroup{{28}, {20, 28, 44, 68, 100, 140, 188, 214}},
    GainGroup{{31}, {0, 20, 28, 44, 68, 100, 120}},
};

// The span points into the constant table, so it needs no copy. A type listed in two groups would
// get the first one.
std::span<const int> RegistersOf(int type) {
  for (const GainGroup& group : kGainGroups) {
    if (std::ranges::find(group.types, type) != group.types.end())
      return group.registers;
  }
  return {};
}

}  // namespace

int GainTopIndex(int type) {
  return static_cast<int>(RegistersOf(type).size());
}

int GainToSliderIndex(int type, int reg) {
  const std::span<const int> registers = RegistersOf(type);
  if (registers.empty())
    return 1;
  // This relies on registers ascending within a group. For type 14, reg 200 gives index 2
  // (register 345), and 600 gives the top index, 4.
  const auto it = std::ranges::find_if(registers, [reg](int r) { return r >= reg; });
  if (it == registers.end())
    return static_cast<int>(registers.size());
  return static_cast<int>(it - registers.begin()) + 1;
}

int SliderIndexToGain(int type, int index) {
  const std::span<const int> registers = RegistersOf(type);
  if (index < 1 || index > static_cast<int>(registers.size()))
    return 0;
  return registers[static_cast<std::size_t>(index - 1)];
}

}  // namespace camera_ui
