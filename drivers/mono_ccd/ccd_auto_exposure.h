// The monochrome CCD's automatic exposure: it measures the central quarter of
// the binned frame, folds the analog gain back to a reference gain (making up
// for it in the exposure) and pauses after a change, so that the next frame it
// measures already shows it.
#pragma once

#include <cstdint>
#include <span>

#include "drivers/common/auto_exposure.h"

namespace drivers {

class CCameraDevice;

class CCcdAutoExposure final : public CAutoExposure {
 public:
  static constexpr int kCcdReferenceGain = 270;
  static constexpr int kCcdMinMean = 20;
  static constexpr std::uint32_t kCcdMaxRows = 53000;
  static constexpr std::uint64_t kCcdPauseMs = 300;

  // `pixels` are the binned samples of the output frame (16-bit samples
  // little-endian).
  void Step(CCameraDevice& device, int target, std::span<const std::uint8_t> pixels,
            int bytes_per_sample);

  // The exposure rows for a mean, at a gain folded back to the reference.
  static std::uint32_t CcdNextRows(std::uint32_t rows, int gain, int reference_gain, int mean,
                                   int target);
  // The linear factor of a gain code: 6 dB + 0.0351 dB a step, in 0.02 dB.
  static double CcdGainFactor(int code);
  // Histogram of the central window of a w x h frame of 8- or 16-bit samples.
  static void MeasureCentre(std::span<const std::uint8_t> pixels, int width, int height,
                            int bytes_per_sample, Histogram& histogram);

  void SetReferenceGain(int gain) { reference_gain_ = gain; }
  int ReferenceGain() const { return reference_gain_; }

 private:
  Histogram histogram_{};
  std::atomic<int> reference_gain_{kCcdReferenceGain};
};

}  // namespace drivers
