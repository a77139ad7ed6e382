// Threshold: every pixel black or white by its grey level against a level.
#pragma once

#include "imaging/core/command_ids.h"
#include "imaging/core/worker_command.h"

namespace imaging {

struct ThresholdParams {
  BYTE level = 0;

  // param1 the level.
  OperationParams ToRequest() const;
  static ThresholdParams FromRequest(const OperationParams& request);
  bool operator==(const ThresholdParams&) const = default;
};

struct ThresholdCommand {
  static constexpr UINT kId = command::kThreshold;
  static constexpr CommandRule kRule = CommandRule::kImage;
  using Params = ThresholdParams;
  static bool Run(CxImage& image, const Params& params);
  // Opens on ThresholdStartLevel with a preview of the picture.
  static std::optional<Params> Ask(QWidget* parent, CQvViewDoc& document);
};

// The level Threshold's dialog starts on: the mean grey level, truncated.
BYTE ThresholdStartLevel(const CxImage& image);

}  // namespace imaging
