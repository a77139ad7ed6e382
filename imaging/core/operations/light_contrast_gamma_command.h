// Light/Contrast/Gamma: the light and contrast change, then the gamma.
#pragma once

#include <cstdint>

#include "imaging/core/command_ids.h"
#include "imaging/core/worker_command.h"

namespace imaging {

struct LightContrastGammaParams {
  std::int32_t light = 0;
  std::int32_t contrast = 0;
  std::int32_t gamma_thousandths = 0;

  // The sliders' positions; the gamma slider's position p means gamma p / 100.
  static LightContrastGammaParams FromDialog(long light, long contrast, long gamma_position);
  // param1 light, param2 contrast, param3 the gamma in thousandths.
  OperationParams ToRequest() const;
  static LightContrastGammaParams FromRequest(const OperationParams& request);
  bool operator==(const LightContrastGammaParams&) const = default;
};

struct LightContrastGammaCommand {
  static constexpr UINT kId = command::kLightContrastGamma;
  static constexpr CommandRule kRule = CommandRule::kImage;
  using Params = LightContrastGammaParams;
  static bool Run(CxImage& image, const Params& params);
  // Opens with a preview of the picture.
  static std::optional<Params> Ask(QWidget* parent, CQvViewDoc& document);
};

}  // namespace imaging
