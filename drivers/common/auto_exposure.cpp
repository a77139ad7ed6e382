/*
 * Reduces a histogram to its mean brightness and records how that mean lies against the target.
 */
#include "drivers/common/auto_exposure.h"

namespace drivers {

int CAutoExposure::HistogramMean(const Histogram& histogram) {
  std::uint64_t sum = 0, count = 0;
  for (std::size_t i = 0; i < histogram.size(); ++i) {
    sum += static_cast<std::uint64_t>(histogram[i]) * i;
    count += static_cast<std::uint64_t>(histogram[i]);
  }
  return count == 0 ? 0 : static_cast<int>(sum / count);
}

int CAutoExposure::StateFor(int mean, int target) {
  // With a target of 120, means from 95 to 145 lie within the band; 94 is too dark and 146 too
  // bright.
  if (mean < target - kBand)
    return kTooDark;
  if (mean > target + kBand)
    return kTooBright;
  return kWithinBand;
}

void CAutoExposure::Measured(int mean, int target) {
  mean_ = mean;
  state_ = StateFor(mean, target);
}

}  // namespace drivers
