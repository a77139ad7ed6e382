/*
 * Derives two rates from a short queue of arrival times: its last two give the latest, its ends
 * the average.
 */
#include "camera_ui/core/frame_rate_meter.h"

namespace camera_ui {
namespace {

constexpr double kMicrosPerSecond = 1000000.0;

float Rate(std::size_t intervals, std::uint64_t span_us) {
  return static_cast<float>(static_cast<double>(intervals) * kMicrosPerSecond /
                            static_cast<double>(span_us));
}

}  // namespace

void FrameRateMeter::Restart() {
  times_.clear();
}

void FrameRateMeter::Reset() {
  Restart();
  latest_ = 0.0f;
  average_ = 0.0f;
}

void FrameRateMeter::Tick(std::uint64_t now_us) {
  // Two frames in the same microsecond tell nothing: the rates stay.
  if (!times_.empty() && now_us <= times_.back())
    return;
  times_.push_back(now_us);
  // Frames 40 ms apart settle at 26 queued times: 25 intervals over 1,000,000 us, an average of
  // 25.
  while (times_.size() > 2 && now_us - times_[1] >= kAverageWindowUs)
    times_.pop_front();
  if (times_.size() < 2)
    return;
  latest_ = Rate(1, now_us - times_[times_.size() - 2]);
  average_ = Rate(times_.size() - 1, now_us - times_.front());
}

}  // namespace camera_ui
