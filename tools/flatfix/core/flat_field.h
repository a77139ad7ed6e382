// The background correction's arithmetic, without a camera: decoded frames of
// an empty field averaged, and the correction records that make the average
// flat. A pixel gets a record when one of its channels is further than the
// threshold from that channel's mean m over the frame; each channel of the
// record holds percent = clamp(round(100 v / m), 1, 255) for a channel beyond
// the threshold and 100 for the others, so dividing by percent / 100 brings
// the pixel back to the means. Rows are counted as the frames store them
// (bottom-up).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "camera_ui/core/back_corr_point.h"

namespace flatfix {

// Sums of bottom-up RGB24 frames of one size, byte by byte.
class FrameAverager {
 public:
  FrameAverager(int width, int height);
  // Adds a frame; false (nothing added) for a frame of another size.
  bool Add(std::span<const std::uint8_t> rgb24);
  int Frames() const { return frames_; }
  // The rounded mean of the frames added (zeros before the first).
  std::vector<std::uint8_t> Average() const;

 private:
  int width_;
  int height_;
  int frames_ = 0;
  std::vector<std::uint32_t> sums_;
};

// How far (in percent of the mean) a channel may lie from its mean without a
// record.
constexpr int kDefaultThresholdPercent = 3;

// The channel means of a bottom-up RGB24 frame: blue, green, red.
struct ChannelMeans {
  double blue = 0;
  double green = 0;
  double red = 0;
  double operator[](int channel) const { return channel == 0 ? blue : channel == 1 ? green : red; }
};
ChannelMeans MeasureChannelMeans(std::span<const std::uint8_t> rgb24, int width, int height);

// The records for an averaged frame.
std::vector<camera_ui::BackCorrPoint> ComputeFlatField(
    std::span<const std::uint8_t> rgb24, int width, int height,
    int threshold_percent = kDefaultThresholdPercent);

}  // namespace flatfix
