// Rotate: the picture turned by an angle, with the interpolation and the
// overflow of Rotate's lists (the dialog keeps both hidden and chooses
// bilinear over black with alpha 0).
#pragma once

#include <cstdint>

#include "imagekit/ximage_types.h"
#include "imaging/core/command_ids.h"
#include "imaging/core/worker_command.h"

namespace imaging {

struct RotateParams {
  std::int32_t angle_thousandths = 0;  // of a degree
  // Positions in Rotate's lists, 0..6; any other skips the operation and the
  // worker finishes normally.
  int interpolation = 0;
  int overflow = 0;
  bool keep_size = false;

  // The angle in degrees, truncated to thousandths.
  static RotateParams FromDialog(float angle, int interpolation, int overflow, bool keep_size);
  // param1 the angle, param2 the interpolation, param3 the overflow, param4
  // keep size.
  OperationParams ToRequest() const;
  static RotateParams FromRequest(const OperationParams& request);
  bool operator==(const RotateParams&) const = default;
};

struct RotateCommand {
  static constexpr UINT kId = command::kRotate;
  static constexpr CommandRule kRule = CommandRule::kImage;
  using Params = RotateParams;
  static bool Run(CxImage& image, const Params& params);
  // Opens on angle 0 with a preview of the picture.
  static std::optional<Params> Ask(QWidget* parent, CQvViewDoc& document);
};

// The kit's interpolation method of Rotate's list position, and its overflow
// method with the replacement colour (pixel (0, 0) of the image, black with
// alpha 0, or none). False for an index outside 0..6.
bool RotateInterpolation(int index, InterpolationMethod& method);
bool RotateOverflow(int index, const CxImage& image, OverflowMethod& overflow, RGBQUAD& colour,
                    bool& has_colour);

}  // namespace imaging
