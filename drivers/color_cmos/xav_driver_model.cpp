#include "drivers/color_cmos/xav_driver_model.h"

#include "drivers/color_cmos/cmos_device.h"
#include "drivers/common/parameter_team.h"

namespace drivers {
namespace {

std::unique_ptr<CCameraDevice> CreateDevice() {
  return std::make_unique<CCmosDevice>();
}

}  // namespace

const DriverModel& XavDriverModel() {
  static const DriverModel model{ModelKind::kColorCmos, 0x0547, 0xC004, kCmosTeamRoot,
                                 CreateDevice};
  return model;
}

}  // namespace drivers
