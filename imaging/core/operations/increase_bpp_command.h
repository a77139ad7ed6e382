// Increase Bpp: the picture at 4, 8 or 24 bits per pixel.
#pragma once

#include "imaging/core/command_ids.h"
#include "imaging/core/worker_command.h"

namespace imaging {

struct IncreaseBppParams {
  DWORD bits = 0;

  // param1 the bits.
  OperationParams ToRequest() const;
  static IncreaseBppParams FromRequest(const OperationParams& request);
  bool operator==(const IncreaseBppParams&) const = default;
};

struct IncreaseBppCommand {
  static constexpr UINT kId = command::kIncreaseBpp;
  static constexpr CommandRule kRule = CommandRule::kImage;
  using Params = IncreaseBppParams;
  static bool Run(CxImage& image, const Params& params);
  // Opens on 24 bits.
  static std::optional<Params> Ask(QWidget* parent, CQvViewDoc& document);
};

}  // namespace imaging
