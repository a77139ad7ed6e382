#include "imaging/core/histogram_chart.h"

#include <cmath>

namespace imaging::histogram_chart {
namespace {

constexpr int kGridLeft = 8;
constexpr int kGridRight = 268;
constexpr int kFirstColumn = 41;
constexpr int kColumnStep = 32;
constexpr int kColumnsEnd = 265;
constexpr int kGridRows = 10;

}  // namespace

std::vector<Segment> Grid(int bottom) {
  std::vector<Segment> lines;
  for (int x = kFirstColumn; x < kColumnsEnd; x += kColumnStep)
    lines.push_back({{x, kTopMargin}, {x, bottom - 6}});
  const int span = bottom - kTopMargin;
  if (span <= 0)
    return lines;
  // A step of 0 would never leave the loop: it draws the bottom line once.
  const int step = span / kGridRows;
  for (int k = 0; k < span; k += step) {
    lines.push_back({{kGridLeft, bottom - k - 9}, {kGridRight, bottom - k - 9}});
    if (step == 0)
      break;
  }
  return lines;
}

std::array<Point, 4> Axes(int bottom) {
  return {Point{9, 38}, Point{9, bottom - 9}, Point{266, bottom - 9}, Point{266, 38}};
}

std::array<Point, 256> Curve(std::span<const long, 256> counts, long largest, int top, int bottom,
                             bool log_scale) {
  std::array<Point, 256> points;
  const int base = bottom - 10;
  const int height = bottom - top - 50;
  // Each count as a share of the largest, so that the largest rises exactly
  // to top + 40 and no curve above it (height / largest x largest may come
  // out a hair over height and truncate one pixel too high).
  if (log_scale) {
    const double scale = std::log10(static_cast<double>(largest) + 1.0);
    for (int i = 0; i < 256; ++i) {
      const double share = std::log10(static_cast<double>(counts[i]) + 1.0) / scale;
      points[i] = {i + kFirstLevelX, static_cast<int>(base - share * height)};
    }
  } else {
    // Single precision, as the window has always drawn it.
    for (int i = 0; i < 256; ++i) {
      const float share = static_cast<float>(counts[i]) / static_cast<float>(largest);
      const float rise = share * static_cast<float>(height);
      points[i] = {i + kFirstLevelX, static_cast<int>(static_cast<float>(base) - rise)};
    }
  }
  return points;
}

}  // namespace imaging::histogram_chart
