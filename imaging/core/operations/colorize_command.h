// Colorize: a hue and saturation blended into the picture (HSL), or offsets
// added to its red, green and blue (RGB).
#pragma once

#include <cstdint>
#include <variant>

#include "imaging/core/command_ids.h"
#include "imaging/core/worker_command.h"

namespace imaging {

struct ColorizeHsl {
  BYTE hue = 0;
  BYTE saturation = 0;
  std::int32_t blend_percent = 0;
  bool operator==(const ColorizeHsl&) const = default;
};

struct ColorizeShift {
  std::int32_t red = 0;
  std::int32_t green = 0;
  std::int32_t blue = 0;
  bool operator==(const ColorizeShift&) const = default;
};

struct ColorizeParams {
  std::variant<ColorizeShift, ColorizeHsl> colour;

  // param1 1 for HSL, 0 for RGB (only its low byte counts), then the hue,
  // saturation and blend, or the red, green and blue offsets.
  OperationParams ToRequest() const;
  static ColorizeParams FromRequest(const OperationParams& request);
  bool operator==(const ColorizeParams&) const = default;
};

struct ColorizeCommand {
  static constexpr UINT kId = command::kColorize;
  static constexpr CommandRule kRule = CommandRule::kImage;
  using Params = ColorizeParams;
  static bool Run(CxImage& image, const Params& params);
  // Opens in HSL with hue 12 and saturation 50; RGB shows 50, 0, -50.
  static std::optional<Params> Ask(QWidget* parent, CQvViewDoc& document);
};

}  // namespace imaging
