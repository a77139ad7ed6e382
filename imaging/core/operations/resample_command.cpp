/*
 * Works out a target size from dialog values, carries it through a request and resizes the image
 * in place. The position in the interpolation list decides which of two kit functions does the
 * work.
 */
#include "imaging/core/operations/resample_command.h"

#include <algorithm>
#include <array>
#include <limits>

#include "imagekit/ximage.h"
#include "imaging/algorithms/dialog_values.h"

namespace imaging {

ResampleParams ResampleParams::FromDialog(int mode, float factor, DWORD width, DWORD height,
                                          int interpolation, DWORD image_width,
                                          DWORD image_height) {
  if (mode == 1) {
    return {static_cast<std::int32_t>(FactorSize(factor, image_width)),
            static_cast<std::int32_t>(FactorSize(factor, image_height)), interpolation};
  }
  // The request slots are signed, so a larger value is capped instead of turning negative:
  // 3000000000 becomes 2147483647.
  const auto pixels = [](DWORD v) {
    return static_cast<std::int32_t>(
        std::min<DWORD>(v, static_cast<DWORD>(std::numeric_limits<std::int32_t>::max())));
  };
  return {pixels(width), pixels(height), interpolation};
}

OperationParams ResampleParams::ToRequest() const {
  return {width, height, interpolation, 0, 0};
}

ResampleParams ResampleParams::FromRequest(const OperationParams& request) {
  return {request[0], request[1], request[2]};
}

bool ResampleCommand::Run(CxImage& image, const Params& params) {
  static constexpr std::array<InterpolationMethod, 6> kFilters{IM_BILINEAR, IM_BICUBIC, IM_BICUBIC2,
                                                               IM_BSPLINE,  IM_LANCZOS, IM_HERMITE};
  // The first two list positions and the kit's mode numbers run opposite ways: position 0 is mode
  // 1, nearest pixel, and position 1 is mode 0, bilinear.
  switch (params.interpolation) {
    case 0:
      return image.Resample(params.width, params.height, 1, nullptr);
    case 1:
      return image.Resample(params.width, params.height, 0, nullptr);
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
      // The case labels keep the index within 0..5; position 4 picks entry 2, IM_BICUBIC2.
      return image.Resample2(params.width, params.height,
                             kFilters[static_cast<std::size_t>(params.interpolation - 2)],
                             OM_REPEAT, nullptr, false);
    default:
      return true;
  }
}

}  // namespace imaging
