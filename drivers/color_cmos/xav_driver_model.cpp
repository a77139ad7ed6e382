/*
 * Describes the QwXav camera to the shared driver code: its identifiers, its team root and the
 * factory for its model.
 */
#include "drivers/color_cmos/xav_driver_model.h"

#include "drivers/color_cmos/cmos_team.h"
#include "drivers/color_cmos/color_cmos_model.h"

namespace drivers {
namespace {

std::unique_ptr<CCameraModel> CreateModel() {
  return std::make_unique<CColorCmosModel>();
}

}  // namespace

const DriverModel& XavDriverModel() {
  static const DriverModel model{0x0547, 0xC004, kCmosTeamRoot, CreateModel};
  return model;
}

}  // namespace drivers
