// Resample: the picture at a new size, by the interpolation of Resample's
// list.
#pragma once

#include <cstdint>

#include "imaging/core/command_ids.h"
#include "imaging/core/worker_command.h"

namespace imaging {

struct ResampleParams {
  std::int32_t width = 0;
  std::int32_t height = 0;
  // Position in Resample's list, 0..7; any other skips the operation and the
  // worker finishes normally.
  int interpolation = 0;

  // Size-factor mode (mode 1) computes the size from the factor (its sign
  // ignored) and the picture's size; otherwise the width and height given.
  static ResampleParams FromDialog(int mode, float factor, DWORD width, DWORD height,
                                   int interpolation, DWORD image_width, DWORD image_height);
  // param1 the width, param2 the height, param3 the interpolation.
  OperationParams ToRequest() const;
  static ResampleParams FromRequest(const OperationParams& request);
  bool operator==(const ResampleParams&) const = default;
};

struct ResampleCommand {
  static constexpr UINT kId = command::kResample;
  static constexpr CommandRule kRule = CommandRule::kImage;
  using Params = ResampleParams;
  static bool Run(CxImage& image, const Params& params);
  // Opens with the picture's size.
  static std::optional<Params> Ask(QWidget* parent, CQvViewDoc& document);
};

}  // namespace imaging
