#include "measure/calibration.h"

#include <cmath>

namespace measure {

Calibration PixelCalibration() {
  return {QStringLiteral("Pixel"), QStringLiteral("px"), 1.0};
}

double RoundScaleLength(double units_per_screen_pixel, double target_pixels) {
  const double wanted = units_per_screen_pixel * target_pixels;
  const double power = std::pow(10.0, std::floor(std::log10(wanted)));
  // The largest round step that does not exceed the wanted length, so the
  // line never grows past its room.
  for (double step : {5.0, 2.0, 1.0}) {
    if (step * power <= wanted)
      return step * power;
  }
  return power;
}

QString ScaleLabel(double length, const QString& unit) {
  return QString::number(length, 'g', 6) + QLatin1Char(' ') + unit;
}

}  // namespace measure
