#include "app/ruler_geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace app {
namespace {

constexpr double kSmallTickPixels = 5.0;
constexpr double kLargeTickPixels = 100.0;
// Horizontal labels start this far left of their place.
constexpr int kHorizontalLabelShift = 12;
// Vertical labels start this far below their place (further at exactly 0, so
// that the first label does not run off the top).
constexpr int kVerticalLabelShift = 10;
constexpr int kVerticalLabelShiftAtZero = 15;
// How far a label's text can reach from where it starts.
constexpr int kLabelReach = kRulerLabelRoom;

// Calls visit(k, position) for position = start + k * step, k = 0, 1, ... while
// k * step stays within extent, for the positions in [lo, hi). Positions that
// fall on a pixel already emitted are passed over, so a tiny zoom costs no
// more than the ruler's length.
template <typename Visit>
void ForEachStep(double start, double step, double extent, double lo, double hi, Visit&& visit) {
  if (!(step > 0.0) || !(extent >= 0.0))
    return;
  const double last = std::floor(extent / step + 1e-9);
  // One step early, so that rounding at the edge is settled by the range test.
  double k = std::max(0.0, std::ceil((lo - start) / step) - 1.0);
  double last_pixel = -HUGE_VAL;
  while (k <= last) {
    const double position = start + k * step;
    if (position >= hi)
      break;
    const double pixel = std::floor(position);
    if (position >= lo && pixel != last_pixel) {
      visit(k, position);
      last_pixel = pixel;
    }
    // Below a pixel per step, go straight to the next pixel.
    k = step < 1.0 ? std::max(k + 1.0, std::ceil((pixel + 1.0 - start) / step)) : k + 1.0;
  }
}

int Truncated(double position) {
  return static_cast<int>(std::trunc(position));
}

void AddTicks(RulerMarks& marks, double start, double zoom, double extent, int length) {
  ForEachStep(start, kSmallTickPixels * zoom, extent, 0.0, length,
              [&](double, double x) { marks.small_ticks.push_back(Truncated(x)); });
  ForEachStep(start, kLargeTickPixels * zoom, extent, 0.0, length,
              [&](double, double x) { marks.large_ticks.push_back(Truncated(x)); });
}

}  // namespace

double RulerLabelStep(float zoom) {
  double step = kLargeTickPixels;
  if (!IsUsableRulerZoom(zoom))
    return step;
  // 100, 200, 500, 1000, 2000, 5000 ...; even the smallest float zoom is
  // reached in a few hundred steps.
  for (int i = 0; step * zoom < kRulerLabelRoom; ++i)
    step *= i % 3 == 1 ? 2.5 : 2.0;
  return step;
}

bool IsUsableRulerZoom(float zoom) {
  return std::isfinite(zoom) && zoom > 0.0f;
}

RulerMarks HorizontalRulerMarks(const RulerReport& report, int partner_width, int ruler_width) {
  RulerMarks marks;
  if (!IsUsableRulerZoom(report.zoom))
    return marks;
  const double zoom = report.zoom;
  const double extent = static_cast<double>(report.image_right) - report.image_left;
  const double left = static_cast<double>(report.image_left) + partner_width - report.scroll_x;
  AddTicks(marks, left + 1.0, zoom, extent, ruler_width);
  const double label_step = RulerLabelStep(report.zoom);
  ForEachStep(left, label_step * zoom, extent, kHorizontalLabelShift - kLabelReach,
              static_cast<double>(ruler_width) + kHorizontalLabelShift, [&](double k, double x) {
                marks.labels.push_back({Truncated(x - kHorizontalLabelShift),
                                        QString::asprintf("%4.0f", k * label_step)});
              });
  return marks;
}

RulerMarks VerticalRulerMarks(const RulerReport& report, int ruler_height) {
  RulerMarks marks;
  if (!IsUsableRulerZoom(report.zoom))
    return marks;
  const double zoom = report.zoom;
  const double extent = static_cast<double>(report.image_bottom) - report.image_top;
  const double top = static_cast<double>(report.image_top) - report.scroll_y;
  AddTicks(marks, top + 1.0, zoom, extent, ruler_height);
  // The text runs upwards from where it starts.
  const double label_step = RulerLabelStep(report.zoom);
  ForEachStep(
      top, label_step * zoom, extent, -kVerticalLabelShiftAtZero,
      static_cast<double>(ruler_height) + kLabelReach, [&](double k, double y) {
        const int shift = y == 0.0 ? kVerticalLabelShiftAtZero : kVerticalLabelShift;
        marks.labels.push_back({Truncated(y + shift), QString::asprintf("%3.0f", k * label_step)});
      });
  return marks;
}

}  // namespace app
