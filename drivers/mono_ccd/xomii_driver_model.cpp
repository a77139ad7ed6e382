#include "drivers/mono_ccd/xomii_driver_model.h"

#include "drivers/common/basic_camera_device.h"
#include "drivers/common/parameter_team.h"

namespace drivers {
namespace {

std::unique_ptr<CCameraDevice> CreateDevice() {
  return std::make_unique<CBasicCameraDevice>(ModelKind::kMonoCcd);
}

}  // namespace

const DriverModel& XomIIDriverModel() {
  static const DriverModel model{ModelKind::kMonoCcd, 0x0547, 0xD006, kCcdTeamRoot, CreateDevice};
  return model;
}

}  // namespace drivers
