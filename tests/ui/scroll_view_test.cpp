// The scroll view: bars when the drawing does not fit, scrolled painting,
// and the scroll hooks before the position changes.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "gui_test_util.h"
#include "ui/framework/scroll_view.h"

namespace ui {
namespace {

// Tests scrolling on views that are never shown, by setting the drawing's size and then reading
// bars, position and pixels back. The canvas paints in the drawing's coordinates and leaves the
// shift by the scroll position to the base class. Its two hooks record the position they see, so
// the tests can tell that a hook runs before the view moves.
class Canvas : public ScrollView {
 public:
  // A 10-pixel black square at (200, 150) of the drawing.
  void OnDraw(QPainter& painter) override {
    painter.fillRect(QRect(0, 0, 2000, 2000), Qt::white);
    painter.fillRect(QRect(200, 150, 10, 10), Qt::black);
  }
  // The base class is not called, yet the view still scrolls: this hook only hears of the scroll.
  // The wheel hook below differs, as it has to pass the event on for the view to move.
  void OnVScroll() override { seen_before_scroll.push_back(GetScrollPosition()); }
  bool OnMouseWheel(int delta, QPoint at) override {
    seen_before_scroll.push_back(GetScrollPosition());
    return ScrollView::OnMouseWheel(delta, at);
  }
  std::vector<QPoint> seen_before_scroll;
};

QScrollBar* Bar(ScrollView& view, Qt::Orientation orientation) {
  for (auto* bar : view.findChildren<QScrollBar*>()) {
    if (bar->orientation() == orientation)
      return bar;
  }
  return nullptr;
}

TEST(ScrollView, BarsAppearOnlyWhenTheDrawingDoesNotFit) {
  Canvas view;
  view.resize(600, 400);
  view.SetScrollSizes(QSize(500, 300));
  // The view itself is hidden, so isVisible would be false in any case; isVisibleTo tells whether
  // the bar would show along with the view.
  EXPECT_FALSE(Bar(view, Qt::Horizontal)->isVisibleTo(&view));
  EXPECT_FALSE(Bar(view, Qt::Vertical)->isVisibleTo(&view));
  EXPECT_EQ(view.GetClientRect(), QRect(0, 0, 600, 400));

  view.SetScrollSizes(QSize(800, 640));
  EXPECT_TRUE(Bar(view, Qt::Horizontal)->isVisibleTo(&view));
  EXPECT_TRUE(Bar(view, Qt::Vertical)->isVisibleTo(&view));
  EXPECT_LT(view.GetClientRect().width(), 600);
  view.ScrollToPosition(QPoint(120, 5000));
  EXPECT_EQ(view.GetScrollPosition().x(), 120);
  // The request for 5000 stops where the drawing's last row meets the bottom of the client area,
  // which the horizontal bar has made lower than 400.
  EXPECT_EQ(view.GetScrollPosition().y(), 640 - view.GetClientRect().height());

  // Shrinking the drawing below the window scrolls back to the origin.
  view.SetScrollSizes(QSize(100, 80));
  EXPECT_EQ(view.GetScrollPosition(), QPoint(0, 0));
}

TEST(ScrollView, PaintsTheDrawingMovedByTheScrollPosition) {
  Canvas view;
  view.resize(300, 200);
  view.SetScrollSizes(QSize(1000, 1000));
  view.ScrollToPosition(QPoint(150, 100));
  QImage shot(view.size(), QImage::Format_RGB32);
  view.render(&shot);
  EXPECT_EQ(shot.pixelColor(55, 55), QColor(Qt::black));  // (200, 150) - (150, 100)
  EXPECT_EQ(shot.pixelColor(45, 45), QColor(Qt::white));
}

TEST(ScrollView, ScrollHooksSeeThePositionFromBeforeTheScroll) {
  Canvas view;
  view.resize(300, 200);
  view.SetScrollSizes(QSize(1000, 1000), QSize(100, 100), QSize(10, 10));
  view.ScrollToPosition(QPoint(0, 40));
  Bar(view, Qt::Vertical)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  ASSERT_EQ(view.seen_before_scroll.size(), 1u);
  EXPECT_EQ(view.seen_before_scroll[0], QPoint(0, 40));
  EXPECT_EQ(view.GetScrollPosition(), QPoint(0, 50));

  // A delta of -120 is one notch downwards: three lines of 10 take the position from 50 to 80.
  QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&view, &wheel);
  ASSERT_EQ(view.seen_before_scroll.size(), 2u);
  EXPECT_EQ(view.seen_before_scroll[1], QPoint(0, 50));
  EXPECT_EQ(view.GetScrollPosition(), QPoint(0, 80)) << "three lines a notch";
}

}  // namespace
}  // namespace ui
