/*
 * Steers the exposure so that the centre of the picture reaches a target mean. Step builds a
 * histogram of the central window, hands its mean to the base class and stops if that reports the
 * mean within its band. Otherwise it works out new exposure rows as if the gain were already the
 * reference gain, sends whichever of the two differs, and sleeps.
 */
#include "drivers/mono_ccd/ccd_auto_exposure.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "drivers/common/camera_device.h"
#include "platform/clock.h"

namespace drivers {
namespace {

constexpr int kMaxMean = 255;
constexpr int kGainCodes = 1024;

}  // namespace

double CCcdAutoExposure::CcdGainFactor(int code) {
  // The gain table: 6 dB plus 0.0351 dB per code step, quantised to 0.02 dB.
  static const std::array<double, kGainCodes> table = [] {
    std::array<double, kGainCodes> t{};
    for (int i = 0; i < kGainCodes; ++i) {
      // Truncates to whole steps of 0.02 dB, and the 0.001 below is 0.02 / 20. Code 270 gives
      // 15.477 dB, or 773.85 steps, cut to 773, a factor of about 5.93.
      const double db50 = std::trunc((static_cast<double>(0.0351f) * i + 6.0) * 50.0);
      t[static_cast<std::size_t>(i)] = std::pow(10.0, db50 * static_cast<double>(0.001f));
    }
    return t;
  }();
  return table[static_cast<std::size_t>(std::clamp(code, 0, kGainCodes - 1))];
}

void CCcdAutoExposure::MeasureCentre(std::span<const std::uint8_t> pixels, int width, int height,
                                     int bytes_per_sample, Histogram& histogram) {
  histogram.fill(0);
  const int b = bytes_per_sample == 2 ? 2 : 1;
  // A frame too small for its stated size leaves the histogram all zero.
  if (width <= 0 || height <= 0 ||
      pixels.size() < static_cast<std::size_t>(width) * height * static_cast<std::size_t>(b)) {
    return;
  }
  // A 16-bit sample (little-endian) counts by its high byte.
  const int high = b - 1;
  for (int y = height / 4; y < 3 * height / 4; ++y) {
    const std::uint8_t* row = pixels.data() + static_cast<std::size_t>(y) * width * b;
    for (int x = width / 4; x < 3 * width / 4; ++x)
      ++histogram[row[x * b + high]];
  }
}

std::uint32_t CCcdAutoExposure::CcdNextRows(std::uint32_t rows, int gain, int reference_gain,
                                            int mean, int target) {
  // The exposure the current gain amounts to at the reference gain.
  const float factor =
      static_cast<float>(CcdGainFactor(gain)) / static_cast<float>(CcdGainFactor(reference_gain));
  const double effective = std::trunc(static_cast<double>(rows) * factor);
  // With 1000 effective rows, a mean of 50 and a target of 100, this gives 2000. The floor of 1
  // keeps a black frame from dividing by zero.
  const double next = std::trunc(effective * target / std::max(mean, 1));
  return static_cast<std::uint32_t>(std::clamp(next, 1.0, static_cast<double>(kCcdMaxRows)));
}

void CCcdAutoExposure::Step(CCameraDevice& device, int target, std::span<const std::uint8_t> pixels,
                            int bytes_per_sample) {
  MeasureCentre(pixels, device.GetOutputWidth(), device.GetOutputHeight(), bytes_per_sample,
                histogram_);
  Measured(std::clamp(HistogramMean(histogram_), kCcdMinMean, kMaxMean), target);
  if (State() == kWithinBand)
    return;
  const int gain = device.GetAnalogGain();
  const std::uint32_t rows = device.GetExposure();
  const std::uint32_t next = CcdNextRows(rows, gain, reference_gain_, Mean(), target);
  // Nothing would change, for instance with the rows already at kCcdMaxRows, so the pause is
  // skipped too.
  if (gain == reference_gain_ && rows == next)
    return;
  if (gain != reference_gain_)
    device.SetAnalogGain(reference_gain_);
  if (rows != next)
    device.SetExposure(next);
  // The next frames still show the old exposure; measuring them would step twice.
  platform::CurrentClock().SleepMs(kCcdPauseMs);
}

}  // namespace drivers
