/*
 * Draws a selection rectangle with its resize handles in a chosen colour and lets the mouse move
 * or resize it within a limit. Track remembers the window and the starting rectangle, Move follows
 * the pointer, and End or Cancel closes the drag; each of these three does nothing unless a drag
 * is running. The hit code ties the parts together: it indexes the handle places and the cursors,
 * is a bit number in the handle mask, and tells which edges may be clamped.
 */
#include "camera_ui/widgets/color_handle_tracker.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

#include "ui/controls/sys_colors.h"
#include "ui/resources/artwork.h"

namespace camera_ui {
namespace {

// Where each handle sits on the inflated rectangle: x from the left (0),
// the right (1) or centred (2); y likewise.
struct HandlePlace {
  int x;
  int y;
};
// Indexed by hit code, so the order must match: the four corners clockwise from the top left, then
// top, right, bottom and left.
constexpr HandlePlace kPlaces[8] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 0}, {1, 2}, {2, 1}, {0, 2}};

// With low 0, high 100 and size 6, the near handle starts at 0, the far one at 94 and the centred
// one at 47.
int Place(int where, int low, int high, int size) {
  switch (where) {
    case 0:
      return low;
    case 1:
      return high - size;
    default:
      return low + (high - low - size) / 2;
  }
}

// The edges a hit code moves: left, top, right, bottom.
struct MovedEdges {
  bool left, top, right, bottom;
};
// The middle, like any unknown code, moves no single edge; AdjustRect treats a move of the whole
// rectangle separately.
MovedEdges EdgesOf(int hit) {
  switch (hit) {
    case ui::RectTracker::kHitTopLeft:
      return {true, true, false, false};
    case ui::RectTracker::kHitTopRight:
      return {false, true, true, false};
    case ui::RectTracker::kHitBottomRight:
      return {false, false, true, true};
    case ui::RectTracker::kHitBottomLeft:
      return {true, false, false, true};
    case ui::RectTracker::kHitTop:
      return {false, true, false, false};
    case ui::RectTracker::kHitRight:
      return {false, false, true, false};
    case ui::RectTracker::kHitBottom:
      return {false, false, false, true};
    case ui::RectTracker::kHitLeft:
      return {true, false, false, false};
    default:
      return {false, false, false, false};
  }
}

}  // namespace

CColorHandleTracker::CColorHandleTracker() {
  SetHandleSize(kHandleSize);
  // Arrows stand in until SetCursors is called, so CursorFor gives a usable cursor from the start.
  for (QCursor& cursor : cursors_)
    cursor = QCursor(Qt::ArrowCursor);
}

void CColorHandleTracker::SetCursors(UINT ns, UINT we, UINT nwse, UINT nesw, UINT middle) {
  cursors_[kHitTopLeft] = cursors_[kHitBottomRight] = ui::res::Cursor(nwse);
  cursors_[kHitTopRight] = cursors_[kHitBottomLeft] = ui::res::Cursor(nesw);
  cursors_[kHitTop] = cursors_[kHitBottom] = ui::res::Cursor(ns);
  cursors_[kHitLeft] = cursors_[kHitRight] = ui::res::Cursor(we);
  cursors_[kHitMiddle] = ui::res::Cursor(middle);
}

// The range is checked first, because a code for "no hit" would index outside the array.
QCursor CColorHandleTracker::CursorFor(int hit) const {
  if (hit < kHitTopLeft || hit > kHitMiddle)
    return QCursor(Qt::ArrowCursor);
  return cursors_[static_cast<std::size_t>(hit)];
}

QRect CColorHandleTracker::HandleRect(int hit) const {
  if (hit < kHitTopLeft || hit > kHitLeft)
    return {};
  const QRect r = Normalized(Rect());
  int left = r.left();
  int top = r.top();
  int right = r.right();
  int bottom = r.bottom();
  // The handles are placed inside a rectangle grown by this much. With size 6, handles fully
  // outside add 5 and half outside add 6 - 3 - 1 = 2; a solid or dotted line adds 1 more.
  int inflate = 0;
  if ((Style() & (kSolidLine | kDottedLine)) != 0)
    inflate += 1;
  const int size = HandleSize();
  if ((Style() & kResizeOutside) != 0)
    inflate += (Style() & kHalfOutsideMask) != 0 ? size - size / 2 - 1 : size - 1;
  left -= inflate;
  top -= inflate;
  right += inflate;
  bottom += inflate;
  const HandlePlace place = kPlaces[hit];
  return QRect(Place(place.x, left, right, size), Place(place.y, top, bottom, size), size, size);
}

unsigned CColorHandleTracker::HandleMask() const {
  // The low four bits are the corners, which are always shown. A side handle needs a side longer
  // than three handles plus 4: with size 6, a difference of 22 hides it and 23 shows it. The
  // absolute value serves a rectangle that is inverted during a drag.
  unsigned mask = 0x0F;
  const int room = HandleSize() * 3;
  const QRect r = Rect();
  if (std::abs(r.right() - r.left()) - room > 4)
    mask |= (1u << kHitLeft) | (1u << kHitRight);
  if (std::abs(r.bottom() - r.top()) - room > 4)
    mask |= (1u << kHitTop) | (1u << kHitBottom);
  return mask;
}

void CColorHandleTracker::Draw(QPainter& painter) const {
  const QRect r = Normalized(Rect());
  const QColor colour = ui::ToQColor(colour_);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  if ((Style() & (kSolidLine | kDottedLine)) != 0) {
    QPen pen(colour, 2, (Style() & kDottedLine) != 0 ? Qt::DotLine : Qt::SolidLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // One pixel outside the rectangle.
    painter.drawRect(
        QRect(QPoint(r.left() - 1, r.top() - 1), QPoint(r.right() + 1, r.bottom() + 1)));
  }
  if ((Style() & kHatchInside) != 0)
    painter.fillRect(r, QBrush(Qt::black, Qt::BDiagPattern));
  if ((Style() & kHatchedBorder) != 0) {
    const int size = HandleSize();
    // The hatched border is painted as four strips around the rectangle, so its inside stays
    // untouched. The side strips span only the inner height, which keeps the corners from being
    // hatched twice.
    const QRect outer = r.adjusted(-size, -size, size, size);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(Qt::black, Qt::BDiagPattern));
    painter.drawRect(QRect(outer.left(), outer.top(), outer.width(), size));
    painter.drawRect(QRect(outer.left(), r.bottom() + 1, outer.width(), size));
    painter.drawRect(QRect(outer.left(), r.top(), size, r.height()));
    painter.drawRect(QRect(r.right() + 1, r.top(), size, r.height()));
  }
  if ((Style() & (kResizeInside | kResizeOutside)) != 0) {
    const unsigned mask = HandleMask();
    for (int hit = kHitTopLeft; hit <= kHitLeft; ++hit) {
      if (((mask >> hit) & 1) != 0)
        painter.fillRect(HandleRect(hit), colour);
    }
  }
  painter.restore();
}

void CColorHandleTracker::Track(QWidget* window, QPoint point, bool allow_invert) {
  window_ = window;
  // Kept before the drag begins, since End compares against it.
  before_track_ = Rect();
  BeginTrack(point, HitTest(point), allow_invert);
}

void CColorHandleTracker::Move(QPoint point) {
  if (!IsTracking())
    return;
  TrackTo(point);
  DrawTrackerRect();
}

// True only when the drag left a different rectangle, so a plain click can be told from a change.
bool CColorHandleTracker::End() {
  if (!IsTracking())
    return false;
  EndTrack();
  DrawTrackerRect();
  return Rect() != before_track_;
}

void CColorHandleTracker::Cancel() {
  if (!IsTracking())
    return;
  CancelTrack();
  DrawTrackerRect();
}

// Drawing is left to the window's next paint; update() only schedules it, so several quick moves
// may share one repaint.
void CColorHandleTracker::DrawTrackerRect() const {
  // The window paints the rectangle bright with its handles.
  if (window_ != nullptr)
    window_->update();
}

void CColorHandleTracker::AdjustRect(int hit, QRect& rect) const {
  // A null limit, with neither width nor height, means no limit. Any other must have its left and
  // top no greater than its right and bottom, as std::clamp requires.
  if (limit_.isNull())
    return;
  const int low_x = limit_.left();
  const int high_x = limit_.right();
  const int low_y = limit_.top();
  const int high_y = limit_.bottom();
  if (hit == kHitMiddle) {
    const int width = rect.right() - rect.left();
    const int height = rect.bottom() - rect.top();
    // A move keeps the size. With limits 0 and 100 and a width of 30, a left of 90 becomes 70. A
    // rectangle wider than the limit is held at the low side and reaches past the high one;
    // std::max keeps the clamp's upper bound from falling below its lower.
    const int left = std::clamp(rect.left(), low_x, std::max(low_x, high_x - width));
    const int top = std::clamp(rect.top(), low_y, std::max(low_y, high_y - height));
    rect = CornerRect(left, top, left + width, top + height);
    return;
  }
  // Only the dragged edges are clamped. QRect's setLeft and its like change the size and leave the
  // opposite edge, so the side not being dragged stays in place.
  const MovedEdges edges = EdgesOf(hit);
  if (edges.left)
    rect.setLeft(std::clamp(rect.left(), low_x, high_x));
  if (edges.right)
    rect.setRight(std::clamp(rect.right(), low_x, high_x));
  if (edges.top)
    rect.setTop(std::clamp(rect.top(), low_y, high_y));
  if (edges.bottom)
    rect.setBottom(std::clamp(rect.bottom(), low_y, high_y));
}

}  // namespace camera_ui
