/*
 * Carries a rectangle through a mouse drag and draws it with its handles. BeginTrack saves the
 * rectangle, the press point and the hit code; TrackTo works out the edges afresh from that saved
 * start, and EndTrack or CancelTrack closes the drag. During a drag rect_ may be inverted, so
 * drawing and hit testing use a normalised copy. HitTest and Draw both go through the virtual
 * HandleRect and HandleMask, so an override changes what is seen and what is hit together.
 */
#include "ui/framework/rect_tracker.h"

#include <QCursor>
#include <QPainter>
#include <QPen>
#include <QWidget>
#include <algorithm>

namespace ui {
namespace {

// Which edges a drag from each hit code moves.
struct Edges {
  bool left;
  bool top;
  bool right;
  bool bottom;
};

Edges EdgesOf(int hit) {
  switch (hit) {
    case RectTracker::kHitTopLeft:
      return {true, true, false, false};
    case RectTracker::kHitTopRight:
      return {false, true, true, false};
    case RectTracker::kHitBottomRight:
      return {false, false, true, true};
    case RectTracker::kHitBottomLeft:
      return {true, false, false, true};
    case RectTracker::kHitTop:
      return {false, true, false, false};
    case RectTracker::kHitRight:
      return {false, false, true, false};
    case RectTracker::kHitBottom:
      return {false, false, false, true};
    case RectTracker::kHitLeft:
      return {true, false, false, false};
    default:  // inside: everything moves
      return {true, true, true, true};
  }
}

}  // namespace

QRect RectTracker::Normalized(const QRect& rect) {
  // Each axis is swapped on its own and nothing is adjusted by one: left 50 and right 10 become 10
  // to 50, 41 pixels wide.
  return QRect(QPoint(std::min(rect.left(), rect.right()), std::min(rect.top(), rect.bottom())),
               QPoint(std::max(rect.left(), rect.right()), std::max(rect.top(), rect.bottom())));
}

QRect RectTracker::HandleRect(int hit) const {
  if (hit < kHitTopLeft || hit > kHitLeft)
    return {};
  const QRect r = Normalized(rect_);
  const int size = handle_size_;
  // Outside handles sit beyond the outline, inside ones within it.
  const bool outside = (style_ & kResizeOutside) != 0;
  // The +1 terms follow from right() and bottom() being the last covered pixels. For an edge pair
  // 10 and 50 with size 6, outside handles cover 4 to 9 and 51 to 56, inside ones 10 to 15 and 45
  // to 50.
  const int left = outside ? r.left() - size : r.left();
  const int right = outside ? r.right() + 1 : r.right() - size + 1;
  const int top = outside ? r.top() - size : r.top();
  const int bottom = outside ? r.bottom() + 1 : r.bottom() - size + 1;
  const int centre_x = r.left() + (r.width() - size) / 2;
  const int centre_y = r.top() + (r.height() - size) / 2;
  QPoint corner;
  switch (hit) {
    case kHitTopLeft:
      corner = {left, top};
      break;
    case kHitTopRight:
      corner = {right, top};
      break;
    case kHitBottomRight:
      corner = {right, bottom};
      break;
    case kHitBottomLeft:
      corner = {left, bottom};
      break;
    case kHitTop:
      corner = {centre_x, top};
      break;
    case kHitRight:
      corner = {right, centre_y};
      break;
    case kHitBottom:
      corner = {centre_x, bottom};
      break;
    // Only kHitLeft gets here, as the range check above has turned away the codes outside 0 to 7.
    default:
      corner = {left, centre_y};
      break;
  }
  return QRect(corner, QSize(size, size));
}

int RectTracker::HitTest(QPoint point) const {
  if (rect_.isNull())
    return kHitNothing;
  if ((style_ & (kResizeInside | kResizeOutside)) != 0) {
    const unsigned mask = HandleMask();
    // Corners have the lowest codes, so a corner wins over a side handle where the two overlap on
    // a small rectangle. A handle missing from the mask is passed over and its point can still
    // count as inside.
    for (int hit = kHitTopLeft; hit <= kHitLeft; ++hit) {
      if (((mask >> hit) & 1) != 0 && HandleRect(hit).contains(point))
        return hit;
    }
  }
  return Normalized(rect_).contains(point) ? kHitMiddle : kHitNothing;
}

Qt::CursorShape RectTracker::CursorShape(int hit) {
  switch (hit) {
    case kHitTopLeft:
    case kHitBottomRight:
      return Qt::SizeFDiagCursor;
    case kHitTopRight:
    case kHitBottomLeft:
      return Qt::SizeBDiagCursor;
    case kHitTop:
    case kHitBottom:
      return Qt::SizeVerCursor;
    case kHitRight:
    case kHitLeft:
      return Qt::SizeHorCursor;
    case kHitMiddle:
      return Qt::SizeAllCursor;
    default:
      return Qt::ArrowCursor;
  }
}

bool RectTracker::SetCursor(QWidget& widget, QPoint point) const {
  const int hit = HitTest(point);
  if (hit < 0)
    return false;
  widget.setCursor(CursorShape(hit));
  return true;
}

void RectTracker::Draw(QPainter& painter) const {
  // The null rectangle is "no rectangle" (HitTest finds nothing on it). Its
  // inclusive corners (0, 0) and (-1, -1) would otherwise normalise to a
  // 2 x 2 square and leave the outline and handles at the owner's origin.
  if (rect_.isNull())
    return;
  const QRect r = Normalized(rect_);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setBrush(Qt::NoBrush);
  if ((style_ & (kSolidLine | kDottedLine)) != 0) {
    // Width 0 is Qt's cosmetic pen, one pixel wide whatever the painter's scale. Dotted wins when
    // both line styles are set.
    QPen pen(Qt::black, 0, (style_ & kDottedLine) != 0 ? Qt::DotLine : Qt::SolidLine);
    painter.setPen(pen);
    painter.drawRect(r);
  }
  if ((style_ & (kResizeInside | kResizeOutside)) != 0) {
    painter.setPen(Qt::NoPen);
    const unsigned mask = HandleMask();
    for (int hit = kHitTopLeft; hit <= kHitLeft; ++hit) {
      if (((mask >> hit) & 1) != 0)
        painter.fillRect(HandleRect(hit), Qt::black);
    }
  }
  painter.restore();
}

void RectTracker::BeginTrack(QPoint point, int hit, bool allow_invert) {
  tracking_ = true;
  moved_ = false;
  allow_invert_ = allow_invert;
  start_ = point;
  // Must be saved before a rubber band replaces rect_ below, since this is what a refused or
  // cancelled track brings back.
  before_ = rect_;
  rubber_band_ = hit < 0;
  // A band is tracked as a drag of the bottom-right corner of a one-pixel rectangle: a press at
  // (10, 10) moved to (50, 30) gives exactly those two corners.
  hit_ = rubber_band_ ? kHitBottomRight : hit;
  if (rubber_band_)
    rect_ = QRect(point, point);
  at_start_ = rect_;
}

void RectTracker::TrackTo(QPoint point) {
  if (!tracking_)
    return;
  // This stays set, so a drag that returns to its start point still counts as moved.
  if (point != start_)
    moved_ = true;
  const QPoint delta = point - start_;
  const Edges edges = EdgesOf(hit_);
  // Starting from at_start_ and the whole delta, not from the last step, keeps an earlier clamp or
  // AdjustRect from adding up over the drag.
  QRect r = at_start_;
  if (edges.left)
    r.setLeft(r.left() + delta.x());
  if (edges.top)
    r.setTop(r.top() + delta.y());
  if (edges.right)
    r.setRight(r.right() + delta.x());
  if (edges.bottom)
    r.setBottom(r.bottom() + delta.y());
  if (!allow_invert_) {
    // An edge stops at the opposite one.
    if (r.right() < r.left()) {
      // The dragged edge gives way, not the fixed one: with left 10 and right 50, a left edge
      // dragged by 60 reaches 70 and is put back to 50, leaving one pixel.
      if (edges.left)
        r.setLeft(r.right());
      else
        r.setRight(r.left());
    }
    if (r.bottom() < r.top()) {
      if (edges.top)
        r.setTop(r.bottom());
      else
        r.setBottom(r.top());
    }
  }
  // Runs after the clamp, and its outcome is stored without another check, so an override has the
  // last word on the edges.
  AdjustRect(hit_, r);
  rect_ = r;
}

bool RectTracker::EndTrack() {
  if (!tracking_)
    return false;
  tracking_ = false;
  const QRect r = Normalized(rect_);
  // A band is refused only when both sides are at most one pixel; a band of 1 x 20 is kept.
  const bool accepted = moved_ && !(rubber_band_ && r.width() <= 1 && r.height() <= 1);
  if (!accepted)
    rect_ = before_;
  return accepted;
}

void RectTracker::CancelTrack() {
  // Without this check, a cancel after a finished drag would undo that drag, as before_ still
  // holds the old rectangle.
  if (!tracking_)
    return;
  tracking_ = false;
  rect_ = before_;
}

}  // namespace ui
