#include "drivers/mono_ccd/xomii_driver_model.h"

#include "drivers/common/parameter_team.h"
#include "drivers/mono_ccd/ccd_device.h"

namespace drivers {
namespace {

std::unique_ptr<CCameraDevice> CreateDevice() {
  return std::make_unique<CCcdDevice>();
}

}  // namespace

const DriverModel& XomIIDriverModel() {
  static const DriverModel model{ModelKind::kMonoCcd, 0x0547, 0xD006, kCcdTeamRoot, CreateDevice};
  return model;
}

}  // namespace drivers
