// Dither: the picture in black and white by one of the kit's eight methods.
#pragma once

#include <cstdint>

#include "imaging/core/command_ids.h"
#include "imaging/core/worker_command.h"

namespace imaging {

struct DitherParams {
  // 0 Floyd-Steinberg .. 7 Bayer, as the dialog lists them.
  std::int32_t method = 0;

  // param1 the method.
  OperationParams ToRequest() const;
  static DitherParams FromRequest(const OperationParams& request);
  bool operator==(const DitherParams&) const = default;
};

struct DitherCommand {
  static constexpr UINT kId = command::kDither;
  static constexpr CommandRule kRule = CommandRule::kImage;
  using Params = DitherParams;
  static bool Run(CxImage& image, const Params& params);
  static std::optional<Params> Ask(QWidget* parent, CQvViewDoc& document);
};

}  // namespace imaging
