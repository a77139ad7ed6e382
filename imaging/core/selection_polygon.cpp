/*
 * Builds a selection outline from mouse points, then moves or rotates it. Points are added
 * freehand or as a dragged rectangle, and Close completes the outline. A SelectionDrag needs Begin
 * first, which picks the kind of drag, and then takes one MoveTo for each mouse position.
 */
#include "imaging/core/selection_polygon.h"

#include <cmath>

namespace imaging {

void SelectionPolygon::AddDrawnPoint(POINT point) {
  points[static_cast<std::size_t>(count)] = point;
  // Once count reaches kMaxDrawn, later points only overwrite that slot, which Close then uses for
  // the closing point.
  if (count < kMaxDrawn)
    ++count;
}

void SelectionPolygon::DragRectangle(POINT point) {
  rectangle = true;
  if (count == 0) {
    points[0] = point;
    count = 1;
    return;
  }
  const POINT first = points[0];
  // Each call rebuilds the corners from the first point: (10, 10) dragged to (30, 20) gives (30,
  // 10), (30, 20), (10, 20) and back to (10, 10).
  points[1] = {point.x, first.y};
  points[2] = point;
  points[3] = {first.x, point.y};
  points[4] = first;
  count = 5;
}

bool SelectionPolygon::Close() {
  if (count < 3)
    return false;
  // A dragged rectangle already ends on its first point.
  if (!rectangle)
    points[static_cast<std::size_t>(count++)] = points[0];
  return true;
}

std::vector<POINT> SelectionPolygon::KitPoints(long height) const {
  std::vector<POINT> kit(points.begin(), points.begin() + count);
  // The kit's rows run from the bottom: with height 100, y 0 becomes 99.
  for (POINT& p : kit)
    p.y = static_cast<LONG>(height - 1 - p.y);
  return kit;
}

bool SelectionDrag::Begin(const SelectionPolygon& selection, bool ctrl, POINT at) {
  // Reset first, so that after a refused Begin MoveTo does nothing.
  kind_ = Kind::kNone;
  if (ctrl) {
    kind_ = Kind::kMove;
  } else if (selection.rectangle && selection.count == 5) {
    kind_ = Kind::kRotate;
    const auto& p = selection.points;
    pivot_x_ = static_cast<double>((p[0].x + p[1].x) / 2);
    pivot_y_ = static_cast<double>((p[0].y + p[3].y) / 2);
    for (std::size_t i = 0; i < 5; ++i) {
      corner_x_[i] = p[i].x;
      corner_y_[i] = p[i].y;
    }
  } else {
    return false;
  }
  drag_x_ = at.x;
  drag_y_ = at.y;
  return true;
}

void SelectionDrag::MoveTo(SelectionPolygon& selection, POINT at) {
  const double x = at.x;
  const double y = at.y;
  if (kind_ == Kind::kMove) {
    const LONG dx = static_cast<LONG>(x - drag_x_);
    const LONG dy = static_cast<LONG>(y - drag_y_);
    for (int i = 0; i < selection.count; ++i) {
      selection.points[static_cast<std::size_t>(i)].x += dx;
      selection.points[static_cast<std::size_t>(i)].y += dy;
    }
  } else if (kind_ == Kind::kRotate && selection.count == 5) {
    // A jump of a full turn between the two angles is harmless, since sine and cosine repeat.
    const double angle =
        std::atan2(y - pivot_y_, x - pivot_x_) - std::atan2(drag_y_ - pivot_y_, drag_x_ - pivot_x_);
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    for (std::size_t i = 0; i < 5; ++i) {
      const double dx = corner_x_[i] - pivot_x_;
      const double dy = corner_y_[i] - pivot_y_;
      // The corners stay in double between calls, so the truncation to whole pixels below does not
      // build up over a long drag.
      corner_x_[i] = pivot_x_ + (c * dx - s * dy);
      corner_y_[i] = pivot_y_ + (c * dy + s * dx);
      selection.points[i] = {static_cast<LONG>(corner_x_[i]), static_cast<LONG>(corner_y_[i])};
    }
  } else {
    return;
  }
  // The next call measures its step from here.
  drag_x_ = x;
  drag_y_ = y;
}

}  // namespace imaging
