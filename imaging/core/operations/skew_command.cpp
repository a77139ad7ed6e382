/*
 * Shears an image using slopes stored as whole thousandths, so that they fit the integer request
 * slots; a slope of 0.25 travels as 250 and is scaled back just before the kit call.
 */
#include "imaging/core/operations/skew_command.h"

#include "imagekit/ximage.h"
#include "imaging/algorithms/dialog_values.h"

namespace imaging {

SkewParams SkewParams::FromDialog(float slope_x, float slope_y, long pivot_x, long pivot_y,
                                  bool interpolate) {
  // Rounded: a slope of 0.01 in single precision is a hair below it.
  return {SkewGain(slope_x), SkewGain(slope_y), static_cast<std::int32_t>(pivot_x),
          static_cast<std::int32_t>(pivot_y), interpolate};
}

OperationParams SkewParams::ToRequest() const {
  // Fills all five slots, so a further parameter would have no room here.
  return {slope_x_thousandths, slope_y_thousandths, pivot_x, pivot_y, interpolate ? 1 : 0};
}

SkewParams SkewParams::FromRequest(const OperationParams& request) {
  // Any nonzero last slot turns interpolation on.
  return {request[0], request[1], request[2], request[3], request[4] != 0};
}

bool SkewCommand::Run(CxImage& image, const Params& params) {
  return image.Skew(static_cast<float>(params.slope_x_thousandths * 0.001),
                    static_cast<float>(params.slope_y_thousandths * 0.001), params.pivot_x,
                    params.pivot_y, params.interpolate);
}

}  // namespace imaging
