/*
 * Lays a gradient of several colours out as solid steps along a length and fills the steps that
 * fall in the requested part. Draw takes the length from the direction, CollectSteps cuts it into
 * one segment per pair of neighbouring colours, AddSegmentSteps divides each segment, and StepRect
 * places the steps in the rectangle. Step borders are computed on the whole length and clipped
 * afterwards, so a part painted alone has the same borders as the whole.
 */
#include "ui/controls/color_ramp.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "ui/controls/sys_colors.h"

namespace ui {

void CColorRamp::SetColors(std::span<const COLORREF> colours) {
  colours_.assign(colours.begin(), colours.end());
  stops_.clear();
  if (colours_.size() > 1)
    stops_.assign(colours_.size() - 1, 100.0 / static_cast<double>(colours_.size() - 1));
}

// Call this after SetColors, which resets the stops to equal shares. A list of the wrong length
// leaves the present stops as they are.
void CColorRamp::SetStops(std::span<const double> stops) {
  if (colours_.size() > 1 && stops.size() == colours_.size() - 1)
    stops_.assign(stops.begin(), stops.end());
}

// The reversed directions count offsets from the right or bottom edge: in a width of 100 starting
// at 0, right to left, the step 10..30 covers x from 70 up to 90.
QRect CColorRamp::StepRect(const QRect& r, int direction, int from, int to) {
  const int size = to - from;
  switch (direction) {
    case kRightToLeft:
      return QRect(r.left() + r.width() - to, r.top(), size, r.height());
    case kTopToBottom:
      return QRect(r.left(), r.top() + from, r.width(), size);
    case kBottomToTop:
      return QRect(r.left(), r.top() + r.height() - to, r.width(), size);
    default:
      return QRect(r.left() + from, r.top(), size, r.height());
  }
}

void CColorRamp::Draw(QPainter& p, const QRect& r, int from, int to) const {
  if (colours_.empty())
    return;
  const int length =
      direction_ == kTopToBottom || direction_ == kBottomToTop ? r.height() : r.width();
  if (to == -1)
    to = length;
  const QPaintDevice* device = p.device();
  if (device != nullptr && device->depth() < 8) {
    p.fillRect(StepRect(r, direction_, from, to), ToQColor(colours_.front()));
    return;
  }
  for (const Step& step : CollectSteps(length, from, to))
    p.fillRect(StepRect(r, direction_, step.from, step.to), ToQColor(step.colour));
}

std::vector<CColorRamp::Step> CColorRamp::CollectSteps(int length, int from, int to,
                                                       int max_colours) const {
  std::vector<Step> steps;
  if (colours_.empty() || to <= from)
    return steps;
  if (colours_.size() == 1) {
    steps.push_back({from, to, colours_.front()});
    return steps;
  }
  const int gaps = static_cast<int>(colours_.size()) - 1;
  const int per_segment = max_colours / gaps;
  int start = 0;
  double sum = 0;
  for (int i = 0; i < gaps; ++i) {
    sum += i < static_cast<int>(stops_.size()) ? stops_[static_cast<std::size_t>(i)] : 0.0;
    // The last segment ends at length itself, so rounding or stops that do not sum to 100 leave no
    // gap at the end. Three equal stops on 100 pixels end at 33, 66 and 100.
    const int end = i == gaps - 1 ? length : static_cast<int>(sum * length * 0.01);
    if (end > from) {
      AddSegmentSteps(steps, colours_[static_cast<std::size_t>(i)],
                      colours_[static_cast<std::size_t>(i) + 1], start, end - start, from, to,
                      per_segment);
    }
    if (end >= to)
      break;
    start = end;
  }
  return steps;
}

void CColorRamp::AddSegmentSteps(std::vector<Step>& steps, COLORREF a, COLORREF b, int start,
                                 int length, int from, int to, int max_colours) const {
  if (length <= 0)
    return;
  const int dr = GetRValue(b) - GetRValue(a);
  const int dg = GetGValue(b) - GetGValue(a);
  const int db = GetBValue(b) - GetBValue(a);
  // One step per level of the channel that changes most, limited by the colour budget and the
  // pixels: from black to RGB(10, 4, 0) over 100 pixels makes 10 steps. Equal colours give 0,
  // raised to 1 so that the segment is still filled.
  int m = std::max({std::abs(dr), std::abs(dg), std::abs(db)});
  m = std::min({m, max_colours, length});
  m = std::max(m, 1);
  for (int k = 0; k < m; ++k) {
    // Each border is computed from k, not by adding a rounded width, so neighbouring steps meet
    // exactly: 10 pixels in 3 steps gives 0..3, 3..6 and 6..10. The 64-bit product keeps k *
    // length from overflowing an int.
    const int s = start + static_cast<int>(static_cast<std::int64_t>(k) * length / m);
    const int e = k == m - 1
                      ? start + length
                      : start + static_cast<int>(static_cast<std::int64_t>(k + 1) * length / m);
    // Since k stays below m, a segment starts at colour a but stops short of b when they differ: 0
    // to 10 in 10 steps ends at 9. The next segment, if there is one, begins with b.
    auto channel = [&](int base, int diff) {
      return static_cast<BYTE>(base + static_cast<int>(k * (static_cast<double>(diff) / m)));
    };
    const COLORREF colour =
        RGB(channel(GetRValue(a), dr), channel(GetGValue(a), dg), channel(GetBValue(a), db));
    if (e > from && s < to)
      steps.push_back({std::max(s, from), std::min(e, to), colour});
    if (e >= to)
      break;
  }
}

}  // namespace ui
