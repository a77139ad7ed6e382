// The picture sliders of the camera pages run from -20 to 20; the drivers take
// registers. These convert both ways for gamma, contrast and saturation, and
// between the auto-exposure target level (-5..5) and the driver's target.
//
// Models without a driver here that the catalogue has no controls for (types
// 2, 5, 6, 7, 9, 15, 19, 20, 22, 29 and anything outside 1..37; for
// saturation also 18) read as the slider's bottom (-20) and write register 0.
#pragma once

#include <cstdint>

namespace camera_ui {

int GammaToSlider(int type, int reg);
std::uint8_t SliderToGamma(int type, int slider);
int ContrastToSlider(int type, int reg);
int SliderToContrast(int type, int slider);
int SaturationToSlider(int type, int reg);
int SliderToSaturation(int type, int slider);

// The driver's auto-exposure target of a level: 100 + 20 x level upwards,
// 100 + 12 x level downwards (one byte).
std::uint8_t AeTargetOfLevel(int level);
// The level of a target read back from the driver.
int AeLevelOfTarget(std::uint8_t target);

}  // namespace camera_ui
