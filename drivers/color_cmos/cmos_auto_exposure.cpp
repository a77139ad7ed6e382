/*
 * Drives exposure from the raw Bayer samples, before demosaicing. A step histograms the frame's
 * central window, averages the combined red and blue sites, and scales the current row count by
 * target over mean, so brightness is treated as proportional to exposure time. The change is then
 * limited and sent to the device only if the row count differs.
 */
#include "drivers/color_cmos/cmos_auto_exposure.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "drivers/common/camera_device.h"
#include "platform/report.h"

namespace drivers {
namespace {

constexpr int kMaxMean = 255;

}  // namespace

void CCmosAutoExposure::MeasureBayerCentre(std::span<const std::uint8_t> raw, int width, int height,
                                           std::array<Histogram, 3>& histograms) {
  for (Histogram& h : histograms)
    h.fill(0);
  // The histograms are already cleared, so a frame too small for its stated size leaves them
  // empty.
  if (width <= 0 || height <= 0 || raw.size() < static_cast<std::size_t>(width) * height)
    return;
  const auto at = [&](int y, int x) { return raw[static_cast<std::size_t>(y) * width + x]; };
  // Each pass covers a pair of rows; at 2592x1944 the window is rows 486 to 1457 and columns 648
  // to 1943.
  for (int k = 0; k < height / 4; ++k) {
    const int y = height / 4 + 2 * k;
    for (int x = width / 4; x < 3 * (width / 4); x += 2) {
      ++histograms[0][at(y, x)];
      ++histograms[0][at(y + 1, x + 1)];
      ++histograms[1][at(y, x + 1)];
      ++histograms[2][at(y + 1, x)];
    }
  }
}

std::uint32_t CCmosAutoExposure::CmosNextRows(std::uint32_t rows, int mean, int target) {
  // Signed arithmetic: rows - 500 may lie below zero.
  const std::int64_t r = rows;
  const int state = StateFor(mean, target);
  if (state == kWithinBand)
    return rows;
  const float ratio = static_cast<float>(target) / static_cast<float>(std::max(mean, 1));
  std::int64_t n = static_cast<std::int64_t>(std::trunc(static_cast<double>(r) * ratio));
  if (state == kTooDark) {
    n = std::min<std::int64_t>(n, kCmosMaxDarkRows);
    // In the too-dark state, 1000 rows at mean 50 and target 100 scale to 2000 but stop at 1500.
    n = std::min<std::int64_t>(n, r + kCmosMaxStepRows);
    // A frame that is too dark never makes the exposure shorter, whatever the
    // user set above the automatic range.
    n = std::max(n, r);
  } else {
    // Zero rows would leave later steps nothing to scale up from.
    n = std::max<std::int64_t>(n, 1);
    n = std::max<std::int64_t>(n, r - kCmosMaxStepRows);
  }
  return static_cast<std::uint32_t>(n);
}

void CCmosAutoExposure::Step(CCameraDevice& device, int target, std::span<const std::uint8_t> raw) {
  MeasureBayerCentre(raw, device.GetRawWidth(), device.GetRawHeight(), histograms_);
  const int mean = std::clamp(HistogramMean(histograms_[0]), 1, kMaxMean);
  if (DebugLog())
    platform::Report(std::to_string(mean), platform::ReportKind::kDebugText);
  Measured(mean, target);
  const std::uint32_t rows = device.GetExposure();
  const std::uint32_t next = CmosNextRows(rows, mean, target);
  // On the CMOS device even an unchanged value would restart the 200 ms settle time, discarding
  // frames.
  if (next != rows)
    device.SetExposure(next);
}

}  // namespace drivers
