// The rectangle tracker of the region selection: ui::RectTracker with its
// outline and handles in a colour of the caller's (2-pixel pens), cursors of
// the program's own per handle, handles placed as the region dialog's style
// asks, side handles only where the rectangle has room for them, and a limit
// rectangle that every tracked edge stays in. Its feedback repaints the
// tracked window, which draws the rectangle itself.
//
// Rectangles here are the region dialog's: left, top, right, bottom as
// corner points (QRect(QPoint(left, top), QPoint(right, bottom))), with
// right - left the width.
#pragma once

#include <QCursor>
#include <QPointer>
#include <array>

#include "platform/wintypes.h"
#include "ui/framework/rect_tracker.h"

class QWidget;

namespace camera_ui {

// The rectangle with those corner points.
inline QRect CornerRect(int left, int top, int right, int bottom) {
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

class CColorHandleTracker : public ui::RectTracker {
 public:
  // The handle size when the system says nothing else.
  static constexpr int kHandleSize = 4;
  // Styles beyond the base's: any of these with kResizeOutside pulls the
  // handles halfway onto the outline.
  static constexpr unsigned kHalfOutsideMask = 0xF4240;

  CColorHandleTracker();

  // Colour of the outline and the handles (0x00BBGGRR).
  void SetHandleColor(COLORREF colour) { colour_ = colour; }
  COLORREF HandleColor() const { return colour_; }
  // The cursors of the handles and the middle, by cursor resource.
  void SetCursors(UINT ns, UINT we, UINT nwse, UINT nesw, UINT middle);
  // The cursor over a hit code (the arrow off the tracker).
  QCursor CursorFor(int hit) const;
  void SetLimitRect(const QRect& limit) { limit_ = limit; }
  const QRect& LimitRect() const { return limit_; }

  QRect HandleRect(int hit) const override;
  unsigned HandleMask() const override;
  void Draw(QPainter& painter) const override;

  // A track of a handle (or the middle) from a press in `window`: each Move
  // applies the mouse and repaints the window; End keeps the result (true
  // when the rectangle changed), Cancel (Escape, the right button) puts the
  // rectangle back.
  void Track(QWidget* window, QPoint point, bool allow_invert);
  void Move(QPoint point);
  bool End();
  void Cancel();

 protected:
  void AdjustRect(int hit, QRect& rect) const override;

 private:
  void DrawTrackerRect() const;

  COLORREF colour_ = RGB(255, 0, 0);
  QRect limit_;
  std::array<QCursor, 9> cursors_;
  QPointer<QWidget> window_;
  QRect before_track_;
};

}  // namespace camera_ui
