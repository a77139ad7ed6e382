// The sensor flags both cameras mirror their image with, from the user's
// horizontal and vertical mirror settings.
#pragma once

#include <cstdint>

namespace drivers {

struct MirrorFlags {
  std::uint8_t row_mirror;
  std::uint8_t full_turn;
};

// A full turn mirrors both ways, so a horizontal mirror on top of it is undone
// by the row mirror and a vertical one needs only the turn.
constexpr MirrorFlags MirrorFlagsFor(bool horizontal, bool vertical) {
  return {static_cast<std::uint8_t>(horizontal != vertical ? 1 : 0),
          static_cast<std::uint8_t>(vertical ? 1 : 0)};
}

}  // namespace drivers
