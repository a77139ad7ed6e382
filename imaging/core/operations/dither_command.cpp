/*
 * Passes a method number through the first request slot to the kit's Dither, with no range check
 * on the way.
 */
#include "imaging/core/operations/dither_command.h"

#include "imagekit/ximage.h"

namespace imaging {

OperationParams DitherParams::ToRequest() const {
  return {method};
}

DitherParams DitherParams::FromRequest(const OperationParams& request) {
  return {request[0]};
}

bool DitherCommand::Run(CxImage& image, const Params& params) {
  return image.Dither(params.method);
}

}  // namespace imaging
