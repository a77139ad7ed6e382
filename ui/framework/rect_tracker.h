// A rectangle the user draws, moves and resizes with the mouse: a rubber band
// from a press, or a rectangle with eight handles that a drag moves (inside)
// or resizes (on a handle). The owner widget feeds it its mouse: BeginTrack
// on a press, TrackTo on each move, EndTrack on the release (or CancelTrack,
// for Esc), and paints it with Draw.
//
// The rectangle is in the owner's client coordinates with Qt's inclusive
// corners: a band from (10, 10) to (50, 30) covers both corner pixels.
//
// Hit codes: -1 nothing, 0 top-left, 1 top-right, 2 bottom-right,
// 3 bottom-left (the corner handles), 4 top, 5 right, 6 bottom, 7 left (the
// side handles), 8 inside (moves).
#pragma once

#include <QPoint>
#include <QRect>
#include <Qt>

class QPainter;
class QWidget;

namespace ui {

class RectTracker {
 public:
  // Styles, combined.
  static constexpr unsigned kSolidLine = 1;
  static constexpr unsigned kDottedLine = 2;
  static constexpr unsigned kHatchedBorder = 4;
  static constexpr unsigned kResizeInside = 8;
  static constexpr unsigned kResizeOutside = 16;
  static constexpr unsigned kHatchInside = 32;

  enum Hit : int {
    kHitNothing = -1,
    kHitTopLeft = 0,
    kHitTopRight = 1,
    kHitBottomRight = 2,
    kHitBottomLeft = 3,
    kHitTop = 4,
    kHitRight = 5,
    kHitBottom = 6,
    kHitLeft = 7,
    kHitMiddle = 8,
  };

  static constexpr int kDefaultHandleSize = 6;

  RectTracker() = default;
  RectTracker(const QRect& rect, unsigned style) : rect_(rect), style_(style) {}
  virtual ~RectTracker() = default;
  RectTracker(const RectTracker&) = default;
  RectTracker& operator=(const RectTracker&) = default;

  const QRect& Rect() const { return rect_; }
  void SetRect(const QRect& rect) { rect_ = rect; }
  // The rectangle between the two corners, left of right and above bottom:
  // both corner pixels stay covered.
  static QRect Normalized(const QRect& rect);
  void NormalizeRect() { rect_ = Normalized(rect_); }
  unsigned Style() const { return style_; }
  void SetStyle(unsigned style) { style_ = style; }
  int HandleSize() const { return handle_size_; }
  void SetHandleSize(int size) { handle_size_ = size > 0 ? size : kDefaultHandleSize; }

  // Where a point lies on the tracker; handles first, so a handle that
  // overlaps the inside wins.
  int HitTest(QPoint point) const;
  // The square of a handle (hit codes 0 .. 7); empty for other codes.
  virtual QRect HandleRect(int hit) const;
  // Which handles the tracker has now, one bit per hit code 0 .. 7 (all of
  // them here; a tracker may drop handles that would crowd a small rectangle).
  virtual unsigned HandleMask() const { return 0xFF; }
  // The cursor for a hit code: diagonal or straight arrows on handles, the
  // four-way arrow inside.
  static Qt::CursorShape CursorShape(int hit);
  // Sets the widget's cursor for what lies under the point; false (the cursor
  // left alone) when the point is not on the tracker.
  bool SetCursor(QWidget& widget, QPoint point) const;

  // The outline (solid or dotted) and, when it resizes, the handles; nothing
  // for the null rectangle.
  virtual void Draw(QPainter& painter) const;

  // Tracking. A negative hit starts a rubber band from the point; a handle
  // resizes, inside moves. allow_invert lets a drag carry an edge past the
  // opposite one (the rectangle is then inverted until normalised).
  void BeginTrack(QPoint point, int hit, bool allow_invert = true);
  void TrackTo(QPoint point);
  // True when the mouse moved and, for a rubber band, the rectangle is not a
  // single point: the new rectangle stays. False: the rectangle before the
  // track comes back.
  bool EndTrack();
  // Esc: the rectangle before the track comes back.
  void CancelTrack();
  bool IsTracking() const { return tracking_; }

 protected:
  // Called during a track after the mouse has moved the edges of `hit` (8:
  // the whole rectangle), before the rectangle takes them: a tracker may
  // keep them within bounds.
  virtual void AdjustRect(int /*hit*/, QRect& /*rect*/) const {}
  int TrackedHit() const { return hit_; }

 private:
  QRect rect_;
  unsigned style_ = 0;
  int handle_size_ = kDefaultHandleSize;

  bool tracking_ = false;
  bool moved_ = false;
  bool rubber_band_ = false;
  bool allow_invert_ = true;
  int hit_ = kHitNothing;
  QPoint start_;
  QRect before_;
  QRect at_start_;
};

}  // namespace ui
