// The fixed lists of camera types that behave alike (the models that pause
// between frames, lock their resolution, mirror by default ...).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

namespace camera_ui {

template <std::size_t N>
bool Listed(const std::array<int, N>& list, int type) {
  return std::ranges::find(list, type) != list.end();
}

}  // namespace camera_ui
