/*
 * Turns slider positions into a request and applies them to an image in two kit calls. A gamma
 * position of 150 is stored as 1500 thousandths and reaches the kit as 1.5.
 */
#include "imaging/core/operations/light_contrast_gamma_command.h"

#include "imagekit/ximage.h"
#include "imaging/algorithms/dialog_values.h"

namespace imaging {

LightContrastGammaParams LightContrastGammaParams::FromDialog(long light, long contrast,
                                                              long gamma_position) {
  return {static_cast<std::int32_t>(light), static_cast<std::int32_t>(contrast),
          GammaThousandths(static_cast<int>(gamma_position))};
}

OperationParams LightContrastGammaParams::ToRequest() const {
  return {light, contrast, gamma_thousandths, 0, 0};
}

LightContrastGammaParams LightContrastGammaParams::FromRequest(const OperationParams& request) {
  return {request[0], request[1], request[2]};
}

bool LightContrastGammaCommand::Run(CxImage& image, const Params& params) {
  // The gamma step runs only if the light step succeeded; if gamma then fails, nothing here undoes
  // the light change.
  return image.Light(params.light, params.contrast) &&
         image.Gamma(static_cast<float>(params.gamma_thousandths * 0.001));
}

}  // namespace imaging
