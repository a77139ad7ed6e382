// The drivers' own automatic exposure: while it is on, each live frame runs
// one Step that measures the mean brightness of the frame's central quarter
// and moves the exposure rows so that the mean approaches the target.
//
// The two models step differently. The monochrome CCD folds the analog gain
// back to a reference gain, compensating it in the exposure, and pauses after
// a change so that the next frame shows it; the colour CMOS measures the red
// and blue sites of its Bayer data and limits each step to 500 rows.
//
// The object belongs to the controller and runs inside its frame processing,
// under the output lock; it keeps nothing between steps but the reference gain.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>

#include "drivers/common/driver_model.h"

namespace drivers {

class CCameraDevice;

class CAutoExposure {
 public:
  // Where the measured mean may lie around the target without a change.
  static constexpr int kBand = 25;
  // The range of the target.
  static constexpr int kMinTarget = 40;
  static constexpr int kMaxTarget = 200;
  static constexpr int kCcdReferenceGain = 270;
  static constexpr int kCcdMinMean = 20;
  static constexpr std::uint32_t kCcdMaxRows = 53000;
  static constexpr std::uint64_t kCcdPauseMs = 300;
  static constexpr int kCmosMaxDarkRows = 3000;
  static constexpr int kCmosMaxStepRows = 500;

  // State of the last step.
  static constexpr int kWithinBand = 0;
  static constexpr int kTooDark = 1;
  static constexpr int kTooBright = 2;

  using Histogram = std::array<int, 256>;

  explicit CAutoExposure(ModelKind kind);
  virtual ~CAutoExposure();

  // Monochrome CCD: `pixels` are the binned samples of the output frame
  // (16-bit samples little-endian).
  void Step(CCameraDevice& device, int target, std::span<const std::uint8_t> pixels,
            int bytes_per_sample);
  // Colour CMOS: `raw` is the 8-bit Bayer data of the raw frame.
  void Step(CCameraDevice& device, int target, std::span<const std::uint8_t> raw);

  // The rows a step moves to from `rows` for a measured `mean` and `target`,
  // without the device (the CMOS rule; also the table the tests check).
  static std::uint32_t CmosNextRows(std::uint32_t rows, int mean, int target);
  // The CCD's exposure rows for a mean, at a gain folded back to the reference.
  static std::uint32_t CcdNextRows(std::uint32_t rows, int gain, int reference_gain, int mean,
                                   int target);
  // The linear factor of a CCD gain code: 6 dB + 0.0351 dB a step, in 0.02 dB.
  static double CcdGainFactor(int code);

  // Mean of a histogram (integer division), 0 for an empty one.
  static int HistogramMean(const Histogram& histogram);
  // Histogram of the central window of a w x h frame of 8- or 16-bit samples.
  static void MeasureCentre(std::span<const std::uint8_t> pixels, int width, int height,
                            int bytes_per_sample, Histogram& histogram);
  // The three Bayer histograms of the central window (red and blue sites,
  // the green sites of the red rows, the green sites of the blue rows).
  static void MeasureBayerCentre(std::span<const std::uint8_t> raw, int width, int height,
                                 std::array<Histogram, 3>& histograms);

  void SetReferenceGain(int gain) { reference_gain_ = gain; }
  int ReferenceGain() const { return reference_gain_; }
  int Mean() const { return mean_; }
  int State() const { return state_; }

  // Writes each step's mean to the debug report; off by default (a line per
  // frame would flood the log).
  void SetDebugLog(bool on) { debug_log_ = on; }

 private:
  static int StateFor(int mean, int target);

  const ModelKind kind_;
  std::array<Histogram, 3> histograms_{};
  // Set from the caller's thread, read by the step on the frame thread.
  std::atomic<int> mean_{0};
  std::atomic<int> state_{kWithinBand};
  std::atomic<int> reference_gain_{kCcdReferenceGain};
  std::atomic<bool> debug_log_{false};
};

}  // namespace drivers
