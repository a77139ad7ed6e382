/*
 * Turns an image by an angle kept in whole thousandths of a degree. Run first translates both list
 * positions into kit values through the two lookup functions, and calls the kit only when both
 * succeed.
 */
#include "imaging/core/operations/rotate_command.h"

#include <array>

#include "imagekit/ximage.h"
#include "imaging/algorithms/saturating_round.h"

namespace imaging {

RotateParams RotateParams::FromDialog(float angle, int interpolation, int overflow,
                                      bool keep_size) {
  // Widened to double before scaling; 12.3456 degrees becomes 12345.
  return {TruncateToInt32(static_cast<double>(angle) * 1000.0), interpolation, overflow, keep_size};
}

OperationParams RotateParams::ToRequest() const {
  return {angle_thousandths, interpolation, overflow, keep_size ? 1 : 0, 0};
}

RotateParams RotateParams::FromRequest(const OperationParams& request) {
  return {request[0], request[1], request[2], request[3] != 0};
}

bool RotateInterpolation(int index, InterpolationMethod& method) {
  static constexpr std::array<InterpolationMethod, 7> kMethods{
      IM_NEAREST_NEIGHBOUR, IM_BILINEAR, IM_BICUBIC, IM_BICUBIC2,
      IM_BSPLINE,           IM_LANCZOS,  IM_HERMITE};
  // On failure method is left as the caller set it.
  if (index < 0 || index >= static_cast<int>(kMethods.size()))
    return false;
  method = kMethods[static_cast<std::size_t>(index)];
  return true;
}

bool RotateOverflow(int index, const CxImage& image, OverflowMethod& overflow, RGBQUAD& colour,
                    bool& has_colour) {
  static constexpr std::array<OverflowMethod, 7> kOverflows{
      OM_BACKGROUND, OM_BACKGROUND, OM_BACKGROUND, OM_WRAP, OM_REPEAT, OM_MIRROR, OM_TRANSPARENT};
  if (index < 0 || index >= static_cast<int>(kOverflows.size()))
    return false;
  overflow = kOverflows[static_cast<std::size_t>(index)];
  // Positions 0 to 2 share OM_BACKGROUND and differ only in the colour: position 2 supplies none
  // and leaves the choice to the kit.
  has_colour = index <= 1;
  // The kit counts rows from the bottom, so this is the bottom left pixel. It has to be read
  // before the rotation replaces the pixels.
  if (index == 0)
    colour = image.GetPixelColor(0, 0, true);
  else if (index == 1)
    colour = RGBQUAD{0, 0, 0, 0};
  return true;
}

bool RotateCommand::Run(CxImage& image, const Params& params) {
  InterpolationMethod method{};
  OverflowMethod overflow{};
  RGBQUAD colour{};
  bool has_colour = false;
  if (!RotateInterpolation(params.interpolation, method) ||
      !RotateOverflow(params.overflow, image, overflow, colour, has_colour)) {
    // Reports success with the image untouched.
    return true;
  }
  return image.Rotate2(static_cast<float>(params.angle_thousandths * 0.001), nullptr, method,
                       overflow, has_colour ? &colour : nullptr, true, params.keep_size);
}

}  // namespace imaging
