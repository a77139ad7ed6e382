// The free selection a document's view draws: up to 8000 points in picture
// pixels (origin top-left, y downwards), and whether they are the five corners
// of a rectangle (first corner repeated last). The view edits it with the
// mouse; Crop reads it. The picture's own selection mask is made from it when
// the user lets go of the mouse, and again after the points were moved or
// turned with the right button.
#pragma once

#include <array>
#include <vector>

#include "platform/wintypes.h"

namespace imaging {

struct SelectionPolygon {
  static constexpr int kCapacity = 8000;
  // A drag stops counting points here; the point that closes the polygon
  // still fits behind them.
  static constexpr int kMaxDrawn = 7998;

  std::array<POINT, kCapacity> points{};
  int count = 0;
  bool rectangle = false;

  void Clear() {
    count = 0;
    rectangle = false;
  }
  // A point of a free drag. At kMaxDrawn points the point is written behind
  // the counted ones and not counted.
  void AddDrawnPoint(POINT point);
  // A Shift drag: the first point, then the rectangle from it to the point as
  // five corners (the first repeated last).
  void DragRectangle(POINT point);
  // The mouse was let go: a free polygon is closed with its first point.
  // False when it has fewer than three points (no selection).
  bool Close();
  // The points with the kit's rows (height - 1 - y), for the mask.
  std::vector<POINT> KitPoints(long height) const;
};

// A right-button drag of the selection: with Ctrl held at the press every
// point moves with the mouse; without, a rectangle turns about its centre.
// The kind is fixed at the press, and the drag acts only while it is active.
class SelectionDrag {
 public:
  enum class Kind { kNone, kMove, kRotate };

  // A right press at the picture point; false (nothing starts) when neither
  // kind applies (no rectangle of five points to turn).
  bool Begin(const SelectionPolygon& selection, bool ctrl, POINT at);
  // The mouse moved to the picture point while the button is held.
  void MoveTo(SelectionPolygon& selection, POINT at);
  void End() { kind_ = Kind::kNone; }
  bool Active() const { return kind_ != Kind::kNone; }
  Kind kind() const { return kind_; }
  double PivotX() const { return pivot_x_; }
  double PivotY() const { return pivot_y_; }

 private:
  Kind kind_ = Kind::kNone;
  double drag_x_ = 0;
  double drag_y_ = 0;
  double pivot_x_ = 0;
  double pivot_y_ = 0;
  // The rectangle's corners as real numbers, kept through one drag only.
  std::array<double, 5> corner_x_{};
  std::array<double, 5> corner_y_{};
};

}  // namespace imaging
