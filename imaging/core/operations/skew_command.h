// Skew: the picture sheared along x and y about a pivot.
#pragma once

#include <cstdint>

#include "imaging/core/command_ids.h"
#include "imaging/core/worker_command.h"

namespace imaging {

struct SkewParams {
  // The slopes in thousandths.
  std::int32_t slope_x_thousandths = 0;
  std::int32_t slope_y_thousandths = 0;
  std::int32_t pivot_x = 0;
  std::int32_t pivot_y = 0;
  bool interpolate = false;

  // The slopes rounded to the nearest thousandth (0.01 gives 10).
  static SkewParams FromDialog(float slope_x, float slope_y, long pivot_x, long pivot_y,
                               bool interpolate);
  // param1, param2 the slopes, param3, param4 the pivot, param5 interpolate.
  OperationParams ToRequest() const;
  static SkewParams FromRequest(const OperationParams& request);
  bool operator==(const SkewParams&) const = default;
};

struct SkewCommand {
  static constexpr UINT kId = command::kSkew;
  static constexpr CommandRule kRule = CommandRule::kImage;
  using Params = SkewParams;
  static bool Run(CxImage& image, const Params& params);
  // Opens with the picture's size.
  static std::optional<Params> Ask(QWidget* parent, CQvViewDoc& document);
};

}  // namespace imaging
