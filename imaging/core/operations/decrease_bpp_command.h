// Decrease Bpp: the picture at 1, 4 or 8 bits per pixel, with the standard
// palette or one made for the picture.
#pragma once

#include "imaging/core/command_ids.h"
#include "imaging/core/worker_command.h"

namespace imaging {

struct DecreaseBppParams {
  DWORD bits = 0;
  // The palette comes from an octree quantizer over the picture (8 colour
  // bits for a 4-bit target or up to 16 colours, else 7), of at most
  // max_colours entries; otherwise the standard palette.
  bool optimised = false;
  bool error_diffusion = false;
  DWORD max_colours = 0;

  // param1 the bits, param2 1 when optimised (no other value is), param3
  // error diffusion, param4 the maximum colours.
  OperationParams ToRequest() const;
  static DecreaseBppParams FromRequest(const OperationParams& request);
  bool operator==(const DecreaseBppParams&) const = default;
};

struct DecreaseBppCommand {
  static constexpr UINT kId = command::kDecreaseBpp;
  static constexpr CommandRule kRule = CommandRule::kImage;
  using Params = DecreaseBppParams;
  static bool Run(CxImage& image, const Params& params);
  // Opens on 4 bits and 256 colours.
  static std::optional<Params> Ask(QWidget* parent, CQvViewDoc& document);
};

}  // namespace imaging
