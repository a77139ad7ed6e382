// The standard 16- and 256-entry palettes (fourth byte 0).
#pragma once

#include <array>

#include "platform/wintypes.h"

namespace imaging {

const std::array<RGBQUAD, 16>& StandardPalette16();
const std::array<RGBQUAD, 256>& StandardPalette256();

}  // namespace imaging
