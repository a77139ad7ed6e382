// Which device model simulates which camera.
#include "sim/simulated_bus.h"
#include "sim/video_class_usb_model.h"
#include "sim/xav_model.h"
#include "sim/xomii_model.h"

namespace sim {

std::unique_ptr<DeviceModel> CreateDeviceModel(CameraModel model) {
  switch (model) {
    case CameraModel::kXomII:
      return std::make_unique<XomIIModel>();
    case CameraModel::kXav:
      return std::make_unique<XavModel>();
    case CameraModel::kV4l2:
      return std::make_unique<VideoClassUsbModel>();
    case CameraModel::kNone:
      break;
  }
  // Reached for kNone and for a value outside the enum. SimulatedBus::ResetLocked accepts the null
  // and stores kNone as the model, so the bus is simply empty.
  return nullptr;
}

}  // namespace sim
