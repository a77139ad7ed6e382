/*
 * Reduces the colour depth of an image, first gathering a palette from its own colours when that
 * is asked for and the target has 4 or 8 bits. Any other target leaves the palette pointer null.
 */
#include "imaging/core/operations/decrease_bpp_command.h"

#include <array>
#include <span>

#include "imagekit/ximage.h"
#include "imaging/algorithms/octree_quantizer.h"

namespace imaging {

OperationParams DecreaseBppParams::ToRequest() const {
  return {static_cast<std::int32_t>(bits), optimised ? 1 : 0, error_diffusion ? 1 : 0,
          static_cast<std::int32_t>(max_colours), 0};
}

DecreaseBppParams DecreaseBppParams::FromRequest(const OperationParams& request) {
  // The two flags are read differently: a 2 turns error diffusion on but leaves optimised off.
  return {static_cast<DWORD>(request[0]), request[1] == 1, request[2] != 0,
          static_cast<DWORD>(request[3])};
}

bool DecreaseBppCommand::Run(CxImage& image, const Params& params) {
  const DWORD bits = params.bits;
  const DWORD colours = params.max_colours;
  std::array<RGBQUAD, 256> palette{};
  const RGBQUAD* chosen = nullptr;
  if (params.optimised && (bits == 4 || bits == 8)) {
    const int colour_bits = bits == 8 && colours > 16 ? 7 : 8;
    COctreeQuantizer quantizer(colours, colour_bits);
    // A failure here returns before DecreaseBpp, so the depth is still the old one.
    if (!quantizer.AddImage(std::span<const BYTE>(image.GetDIB(), image.GetSize()))) {
      image.SetLastError("Decrease Bpp: the picture's colours cannot be gathered");
      return false;
    }
    // The palette written never passes the target's own size, whatever the
    // maximum asked for.
    quantizer.BuildPalette(std::span<RGBQUAD>(palette.data(), bits == 4 ? 16 : 256));
    // Points into the local array, which must outlive the DecreaseBpp call.
    chosen = palette.data();
  }
  const bool done =
      image.DecreaseBpp(bits, params.error_diffusion, chosen, params.optimised ? colours : 0);
  // Checked after the conversion whether or not it succeeded.
  if (!image.AlphaPaletteIsValid()) {
    image.AlphaPaletteEnable(false);
  }
  return done;
}

}  // namespace imaging
