/*
 * Carries a colour change, held as one of two variant alternatives, to and from a flat request,
 * and runs the kit call that matches the alternative.
 */
#include "imaging/core/operations/colorize_command.h"

#include "imagekit/ximage.h"

namespace imaging {

OperationParams ColorizeParams::ToRequest() const {
  if (const auto* hsl = std::get_if<ColorizeHsl>(&colour))
    return {1, hsl->hue, hsl->saturation, hsl->blend_percent, 0};
  const auto& shift = std::get<ColorizeShift>(colour);
  return {0, shift.red, shift.green, shift.blue, 0};
}

ColorizeParams ColorizeParams::FromRequest(const OperationParams& request) {
  // A value of 256 has a zero low byte and so selects RGB.
  if ((request[0] & 0xFF) != 0) {
    // Hue and saturation keep their low eight bits: 300 becomes 44.
    return {ColorizeHsl{static_cast<BYTE>(request[1]), static_cast<BYTE>(request[2]), request[3]}};
  }
  return {ColorizeShift{request[1], request[2], request[3]}};
}

bool ColorizeCommand::Run(CxImage& image, const Params& params) {
  if (const auto* hsl = std::get_if<ColorizeHsl>(&params.colour)) {
    // A blend of 50 percent reaches the kit as 0.5.
    return image.Colorize(hsl->hue, hsl->saturation, static_cast<float>(hsl->blend_percent * 0.01));
  }
  const auto& shift = std::get<ColorizeShift>(params.colour);
  return image.ShiftRGB(shift.red, shift.green, shift.blue);
}

}  // namespace imaging
