// Which device model simulates which camera.
#include "sim/simulated_bus.h"
#include "sim/xav_model.h"
#include "sim/xomii_model.h"

namespace sim {

std::unique_ptr<DeviceModel> CreateDeviceModel(CameraModel model) {
  switch (model) {
    case CameraModel::kXomII:
      return std::make_unique<XomIIModel>();
    case CameraModel::kXav:
      return std::make_unique<XavModel>();
    case CameraModel::kNone:
      break;
  }
  return nullptr;
}

}  // namespace sim
