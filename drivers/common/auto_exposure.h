// What the drivers' automatic exposures share: while it is on, each live frame
// runs one step that measures the mean brightness of the frame's centre and
// moves the exposure so that the mean approaches the target. Each model has
// its own variant (mono_ccd/ccd_auto_exposure.h, color_cmos/cmos_auto_exposure.h);
// this base keeps the band, the target range and the last step's mean and
// state, which other threads may read.
//
// A variant belongs to its camera model and runs inside the controller's frame
// processing, under the output lock.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>

namespace drivers {

class CAutoExposure {
 public:
  // Where the measured mean may lie around the target without a change.
  static constexpr int kBand = 25;
  // The range of the target.
  static constexpr int kMinTarget = 40;
  static constexpr int kMaxTarget = 200;

  // State of the last step.
  static constexpr int kWithinBand = 0;
  static constexpr int kTooDark = 1;
  static constexpr int kTooBright = 2;

  using Histogram = std::array<int, 256>;

  virtual ~CAutoExposure() = default;

  // Mean of a histogram (integer division), 0 for an empty one.
  static int HistogramMean(const Histogram& histogram);
  // Where a mean lies against the target's band.
  static int StateFor(int mean, int target);

  int Mean() const { return mean_; }
  int State() const { return state_; }

  // Writes each step's mean to the debug report; off by default (a line per
  // frame would flood the log).
  void SetDebugLog(bool on) { debug_log_ = on; }

 protected:
  // Records a step's mean and its state.
  void Measured(int mean, int target);
  bool DebugLog() const { return debug_log_; }

 private:
  // Set from the caller's thread, read by the step on the frame thread.
  std::atomic<int> mean_{0};
  std::atomic<int> state_{kWithinBand};
  std::atomic<bool> debug_log_{false};
};

}  // namespace drivers
