// What tells the driver libraries apart: the camera model each drives. Every
// library is built from the same controller and export layer; each passes its
// DriverModel, a table line of its own, when it creates its controller.
#pragma once

#include <memory>
#include <string_view>

#include "drivers/common/camera_model.h"
#include "platform/wintypes.h"

namespace drivers {

struct DriverModel {
  WORD vendor_id;
  WORD product_id;
  // Parameter teams live below this registry key.
  std::string_view team_root;
  // The model object of one controller.
  std::unique_ptr<CCameraModel> (*create_model)();
};

}  // namespace drivers
