/*
 * Applies a grey level taken from a request, and derives a starting level from an image's mean.
 */
#include "imaging/core/operations/threshold_command.h"

#include <algorithm>

#include "imagekit/ximage.h"

namespace imaging {

OperationParams ThresholdParams::ToRequest() const {
  return {level};
}

ThresholdParams ThresholdParams::FromRequest(const OperationParams& request) {
  // Keeps the low eight bits, so 300 becomes 44.
  return {static_cast<BYTE>(request[0])};
}

bool ThresholdCommand::Run(CxImage& image, const Params& params) {
  return image.Threshold(params.level);
}

BYTE ThresholdStartLevel(const CxImage& image) {
  const float mean = image.Mean();
  // Clamped first, because converting a float outside the BYTE range is undefined.
  return static_cast<BYTE>(std::clamp(mean, 0.0f, 255.0f));
}

}  // namespace imaging
