// The wait of a snapshot before it is written, in ticks of the preview's
// progress timer: a long exposure is waited out with a 2 s margin, so that
// the frame it yields is in; without one the shot is written at the first
// tick. While it waits the user may cancel it.
#pragma once

namespace camera_ui {

class LongExposureWait {
 public:
  static constexpr int kTickMs = 100;
  static constexpr int kMarginTicks = 20;

  // Ticks for an exposure: (ms + 99) / 100 + 20 (70 for 5000 ms).
  static int TicksFor(unsigned exposure_ms) {
    return static_cast<int>((exposure_ms + 99) / 100) + kMarginTicks;
  }

  void Start(int total_ticks) {
    ticks_ = 0;
    total_ = total_ticks;
  }

  enum class Step {
    kWait,    // the shot is not due yet
    kCancel,  // the user cancelled it
    kSave,    // write it now
  };
  // One tick of the timer; `cancelled` is what the progress dialog says.
  Step Tick(bool cancelled) {
    if (ticks_ >= total_)
      return Step::kSave;
    if (cancelled)
      return Step::kCancel;
    ++ticks_;
    return Step::kWait;
  }

  // The progress in percent of the wait.
  int Percent() const { return total_ > 0 ? ticks_ * 100 / total_ : 0; }
  int Ticks() const { return ticks_; }
  int Total() const { return total_; }

 private:
  int ticks_ = 0;
  int total_ = 0;
};

}  // namespace camera_ui
