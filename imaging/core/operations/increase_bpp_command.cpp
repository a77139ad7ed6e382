/*
 * Passes a bit depth through the first request slot to the kit; the signed and unsigned casts undo
 * each other, so the value survives the round trip.
 */
#include "imaging/core/operations/increase_bpp_command.h"

#include "imagekit/ximage.h"

namespace imaging {

OperationParams IncreaseBppParams::ToRequest() const {
  return {static_cast<std::int32_t>(bits)};
}

IncreaseBppParams IncreaseBppParams::FromRequest(const OperationParams& request) {
  return {static_cast<DWORD>(request[0])};
}

bool IncreaseBppCommand::Run(CxImage& image, const Params& params) {
  return image.IncreaseBpp(params.bits);
}

}  // namespace imaging
