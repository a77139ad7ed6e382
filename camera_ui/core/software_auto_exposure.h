// The program's own auto exposure for the models whose camera has none that
// the program trusts (bSoftwareAe): from each frame's brightness it moves the
// exposure and the analog gain a step towards the target level, until the
// running brightness sits inside a dead band around the target.
//
// This is the decision alone: it reads and changes only the settings record.
// The camera calls that carry a decision out (speed mode, gain, exposure)
// follow it in ExposureControl.
#pragma once

#include <cstdint>

#include "camera_ui/core/camera_param.h"

namespace camera_ui {

// Half the width of the dead band: a running mean closer to the target than
// this counts as settled.
constexpr int kSoftwareAeDeadBand = 8;

// One step for a frame's brightness (0..255). Updates nBrightnessMean; on a
// new setting also Exposure.nValue (ms, or a step index in long-exposure
// mode), Gain.nValue (a gain slider index) and nLastExposure (ms, at least 1).
// Returns 0 when the exposure has settled (nothing else changed), 1 when the
// record holds a new exposure and gain for the camera.
int SoftwareAutoExposure(CameraParam& param, int brightness);

}  // namespace camera_ui
