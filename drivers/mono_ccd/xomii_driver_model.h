// The camera model QwXomII drives: the monochrome CCD camera 0547:D006.
#pragma once

#include "drivers/common/driver_model.h"

namespace drivers {

const DriverModel& XomIIDriverModel();

}  // namespace drivers
