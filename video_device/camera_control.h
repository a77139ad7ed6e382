// One setting a video device offers (brightness, auto white balance, power
// line frequency ...), as the property dialog shows it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace video_device {

struct CameraControl {
  enum class Kind { kInteger, kBoolean, kMenu };

  std::uint32_t id = 0;
  std::string name;
  Kind kind = Kind::kInteger;
  std::int32_t minimum = 0;
  std::int32_t maximum = 0;
  std::int32_t step = 1;
  std::int32_t default_value = 0;
  std::int32_t value = 0;
  // Menu controls: each item's value and name, in order.
  std::vector<std::pair<std::int32_t, std::string>> menu;
};

}  // namespace video_device
