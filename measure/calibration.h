// A calibration: what one image pixel measures in a unit of length. Every
// list starts with "Pixel" (one pixel per pixel), which cannot be removed.
#pragma once

#include <QString>
#include <cstdint>

// What the library shows to the program; the rest stays inside.
#define QVVMEASURE_EXPORT __attribute__((visibility("default")))

namespace measure {

struct Calibration {
  QString name;                  // shown in the calibration lists
  QString unit;                  // the unit's short name ("px", "um")
  double units_per_pixel = 1.0;  // > 0
  // Tells a calibration apart while names change; not stored, 0 for "Pixel".
  std::uint64_t id = 0;
};

// The calibration every list starts with.
QVVMEASURE_EXPORT Calibration PixelCalibration();

// The length, in units, of a scale line that shows about `target_pixels`
// screen pixels: 1, 2 or 5 times a power of ten, so the line reads as a round
// number. units_per_screen_pixel must be > 0.
QVVMEASURE_EXPORT double RoundScaleLength(double units_per_screen_pixel, double target_pixels);

// "100 px", "0.5 um", "2000 px": the length without trailing zeros, then the unit.
QVVMEASURE_EXPORT QString ScaleLabel(double length, const QString& unit);

}  // namespace measure
