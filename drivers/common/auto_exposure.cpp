#include "drivers/common/auto_exposure.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "drivers/common/camera_device.h"
#include "platform/clock.h"
#include "platform/report.h"

namespace drivers {
namespace {

constexpr int kMaxMean = 255;
constexpr int kCcdGainCodes = 1024;

}  // namespace

CAutoExposure::CAutoExposure(ModelKind kind) : kind_(kind) {}

CAutoExposure::~CAutoExposure() = default;

double CAutoExposure::CcdGainFactor(int code) {
  // The gain table: 6 dB plus 0.0351 dB per code step, quantised to 0.02 dB.
  static const std::array<double, kCcdGainCodes> table = [] {
    std::array<double, kCcdGainCodes> t{};
    for (int i = 0; i < kCcdGainCodes; ++i) {
      const double db50 = std::trunc((static_cast<double>(0.0351f) * i + 6.0) * 50.0);
      t[static_cast<std::size_t>(i)] = std::pow(10.0, db50 * static_cast<double>(0.001f));
    }
    return t;
  }();
  return table[static_cast<std::size_t>(std::clamp(code, 0, kCcdGainCodes - 1))];
}

int CAutoExposure::HistogramMean(const Histogram& histogram) {
  std::uint64_t sum = 0, count = 0;
  for (std::size_t i = 0; i < histogram.size(); ++i) {
    sum += static_cast<std::uint64_t>(histogram[i]) * i;
    count += static_cast<std::uint64_t>(histogram[i]);
  }
  return count == 0 ? 0 : static_cast<int>(sum / count);
}

void CAutoExposure::MeasureCentre(std::span<const std::uint8_t> pixels, int width, int height,
                                  int bytes_per_sample, Histogram& histogram) {
  histogram.fill(0);
  const int b = bytes_per_sample == 2 ? 2 : 1;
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

void CAutoExposure::MeasureBayerCentre(std::span<const std::uint8_t> raw, int width, int height,
                                       std::array<Histogram, 3>& histograms) {
  for (Histogram& h : histograms)
    h.fill(0);
  if (width <= 0 || height <= 0 || raw.size() < static_cast<std::size_t>(width) * height)
    return;
  const auto at = [&](int y, int x) { return raw[static_cast<std::size_t>(y) * width + x]; };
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

int CAutoExposure::StateFor(int mean, int target) {
  if (mean < target - kBand)
    return kTooDark;
  if (mean > target + kBand)
    return kTooBright;
  return kWithinBand;
}

std::uint32_t CAutoExposure::CcdNextRows(std::uint32_t rows, int gain, int reference_gain, int mean,
                                         int target) {
  // The exposure the current gain amounts to at the reference gain.
  const float factor =
      static_cast<float>(CcdGainFactor(gain)) / static_cast<float>(CcdGainFactor(reference_gain));
  const double effective = std::trunc(static_cast<double>(rows) * factor);
  const double next = std::trunc(effective * target / std::max(mean, 1));
  return static_cast<std::uint32_t>(std::clamp(next, 1.0, static_cast<double>(kCcdMaxRows)));
}

std::uint32_t CAutoExposure::CmosNextRows(std::uint32_t rows, int mean, int target) {
  // Signed arithmetic: rows - 500 may lie below zero.
  const std::int64_t r = rows;
  const int state = StateFor(mean, target);
  if (state == kWithinBand)
    return rows;
  const float ratio = static_cast<float>(target) / static_cast<float>(std::max(mean, 1));
  std::int64_t n = static_cast<std::int64_t>(std::trunc(static_cast<double>(r) * ratio));
  if (state == kTooDark) {
    n = std::min<std::int64_t>(n, kCmosMaxDarkRows);
    n = std::min<std::int64_t>(n, r + kCmosMaxStepRows);
    // A frame that is too dark never makes the exposure shorter, whatever the
    // user set above the automatic range.
    n = std::max(n, r);
  } else {
    n = std::max<std::int64_t>(n, 1);
    n = std::max<std::int64_t>(n, r - kCmosMaxStepRows);
  }
  return static_cast<std::uint32_t>(n);
}

void CAutoExposure::Step(CCameraDevice& device, int target, std::span<const std::uint8_t> pixels,
                         int bytes_per_sample) {
  MeasureCentre(pixels, device.GetOutputWidth(), device.GetOutputHeight(), bytes_per_sample,
                histograms_[0]);
  mean_ = std::clamp(HistogramMean(histograms_[0]), kCcdMinMean, kMaxMean);
  state_ = StateFor(mean_, target);
  if (state_ == kWithinBand)
    return;
  const int gain = device.GetAnalogGain();
  const std::uint32_t rows = device.GetExposure();
  const std::uint32_t next = CcdNextRows(rows, gain, reference_gain_, mean_, target);
  if (gain == reference_gain_ && rows == next)
    return;
  if (gain != reference_gain_)
    device.SetAnalogGain(reference_gain_);
  if (rows != next)
    device.SetExposure(next);
  // The next frames still show the old exposure; measuring them would step twice.
  platform::CurrentClock().SleepMs(kCcdPauseMs);
}

void CAutoExposure::Step(CCameraDevice& device, int target, std::span<const std::uint8_t> raw) {
  MeasureBayerCentre(raw, device.GetRawWidth(), device.GetRawHeight(), histograms_);
  mean_ = std::clamp(HistogramMean(histograms_[0]), 1, kMaxMean);
  if (debug_log_)
    platform::Report(std::to_string(mean_), platform::ReportKind::kDebugText);
  state_ = StateFor(mean_, target);
  const std::uint32_t rows = device.GetExposure();
  const std::uint32_t next = CmosNextRows(rows, mean_, target);
  if (next != rows)
    device.SetExposure(next);
}

}  // namespace drivers
