/*
 * Sums same-sized RGB24 frames byte by byte, turns the sums into a rounded mean frame, and derives
 * correction records from such a frame. The averager keeps its sums and frame count between calls,
 * while the two free functions work only on their arguments. ComputeFlatField takes its reference
 * levels from MeasureChannelMeans and compares each pixel with them.
 */
#include "tools/flatfix/core/flat_field.h"

#include <algorithm>
#include <cmath>

namespace flatfix {

FrameAverager::FrameAverager(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      sums_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3, 0) {}

bool FrameAverager::Add(std::span<const std::uint8_t> rgb24) {
  // Only a short buffer is refused; bytes past the summed size are ignored. An averager without
  // pixels refuses every frame, so its count stays 0.
  if (rgb24.size() < sums_.size() || sums_.empty())
    return false;
  for (std::size_t i = 0; i < sums_.size(); ++i)
    sums_[i] += rgb24[i];
  ++frames_;
  return true;
}

std::vector<std::uint8_t> FrameAverager::Average() const {
  std::vector<std::uint8_t> average(sums_.size(), 0);
  if (frames_ == 0)
    return average;
  const auto n = static_cast<std::uint32_t>(frames_);
  // Adding n / 2 rounds to the nearest value: a sum of 10 over 4 frames gives (10 + 2) / 4 = 3.
  for (std::size_t i = 0; i < sums_.size(); ++i)
    average[i] = static_cast<std::uint8_t>((sums_[i] + n / 2) / n);
  return average;
}

ChannelMeans MeasureChannelMeans(std::span<const std::uint8_t> rgb24, int width, int height) {
  const std::size_t pixels =
      static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0));
  if (pixels == 0 || rgb24.size() < pixels * 3)
    return {};
  unsigned long long sums[3] = {0, 0, 0};
  for (std::size_t i = 0; i < pixels; ++i) {
    sums[0] += rgb24[3 * i];
    sums[1] += rgb24[3 * i + 1];
    sums[2] += rgb24[3 * i + 2];
  }
  const auto n = static_cast<double>(pixels);
  return {static_cast<double>(sums[0]) / n, static_cast<double>(sums[1]) / n,
          static_cast<double>(sums[2]) / n};
}

std::vector<camera_ui::BackCorrPoint> ComputeFlatField(std::span<const std::uint8_t> rgb24,
                                                       int width, int height,
                                                       int threshold_percent) {
  std::vector<camera_ui::BackCorrPoint> points;
  const ChannelMeans means = MeasureChannelMeans(rgb24, width, height);
  const double limit = std::max(threshold_percent, 0) / 100.0;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = rgb24.data() + static_cast<std::size_t>(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      camera_ui::BackCorrPoint point;
      point.x = x;
      point.y = y;
      bool beyond = false;
      for (int c = 0; c < 3; ++c) {
        const double m = means[c];
        const double v = row[3 * x + c];
        // A channel that is dark everywhere cannot be corrected.
        if (m <= 0 || std::abs(v - m) <= limit * m)
          continue;
        beyond = true;
        // With a 3 percent threshold and a mean of 200, a value of 195 is left alone and 190 gives
        // 95. The clamp keeps the divisor above 0 and within a byte: 200 against a mean of 50
        // gives 400, stored as 255.
        point.percent[c] =
            static_cast<std::uint8_t>(std::clamp(std::lround(100.0 * v / m), 1L, 255L));
      }
      if (beyond)
        points.push_back(point);
    }
  }
  return points;
}

}  // namespace flatfix
