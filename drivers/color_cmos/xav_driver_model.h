// The camera model QwXav drives: the colour CMOS camera 0547:C004.
#pragma once

#include "drivers/common/driver_model.h"

namespace drivers {

const DriverModel& XavDriverModel();

}  // namespace drivers
