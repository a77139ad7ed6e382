/*
 * Ties the camera 0547:D006 and its team root to a factory that makes a new CMonoCcdModel at each
 * call.
 */
#include "drivers/mono_ccd/xomii_driver_model.h"

#include "drivers/mono_ccd/ccd_team.h"
#include "drivers/mono_ccd/mono_ccd_model.h"

namespace drivers {
namespace {

std::unique_ptr<CCameraModel> CreateModel() {
  return std::make_unique<CMonoCcdModel>();
}

}  // namespace

const DriverModel& XomIIDriverModel() {
  // Built on the first call, so the namespace-scope reference in the exports can bind to it during
  // start-up.
  static const DriverModel model{0x0547, 0xD006, kCcdTeamRoot, CreateModel};
  return model;
}

}  // namespace drivers
