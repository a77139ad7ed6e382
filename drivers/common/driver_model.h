// What tells the two driver libraries apart: the camera model they drive. Both
// libraries are built from the same controller and export layer; each passes
// its DriverModel when it creates its controller.
#pragma once

#include <memory>
#include <string_view>

#include "drivers/common/camera_device.h"
#include "platform/wintypes.h"

namespace drivers {

enum class ModelKind {
  kMonoCcd,    // QwXomII: monochrome CCD, 8- or 16-bit samples, software binning
  kColorCmos,  // QwXav: colour CMOS, 8-bit Bayer samples
};

struct DriverModel {
  ModelKind kind;
  WORD vendor_id;
  WORD product_id;
  // Parameter teams live below this registry key.
  std::string_view team_root;
  std::unique_ptr<CCameraDevice> (*create_device)();

  bool IsCcd() const { return kind == ModelKind::kMonoCcd; }
};

}  // namespace drivers
