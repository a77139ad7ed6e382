// A view larger than its window: the scroll sizes say how large the drawing
// is, scroll bars appear when it does not fit, and OnDraw paints in the
// drawing's coordinates (the painter is moved by the scroll position).
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include "ui/framework/view.h"

class QScrollBar;

namespace ui {

class ScrollView : public View {
 public:
  explicit ScrollView(QWidget* parent = nullptr);

  // The drawing's size; a page and a line step of 0 take a tenth of the total
  // and a tenth of the page.
  void SetScrollSizes(QSize total, QSize page = {}, QSize line = {});
  QSize GetTotalSize() const { return total_; }
  QPoint GetScrollPosition() const;
  void ScrollToPosition(QPoint position);
  // The part of the widget that shows the drawing (without the scroll bars).
  QRect GetClientRect() const;

 protected:
  // Called when the user scrolls, before the position changes (so
  // GetScrollPosition is still the old one).
  virtual void OnHScroll() {}
  virtual void OnVScroll() {}
  // The wheel: by default scrolls three lines a notch. True when handled.
  virtual bool OnMouseWheel(int delta, QPoint position);

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void UpdateBars();

  QScrollBar* horizontal_;
  QScrollBar* vertical_;
  QSize total_;
  QSize page_;
  QSize line_;
  bool has_h_ = false;  // the bars are needed (whether or not the view is shown)
  bool has_v_ = false;
};

}  // namespace ui
