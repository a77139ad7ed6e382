// The magnifier over a stand-in view with a known pattern: the source
// rectangle by factor, the factor's limits and caption, one grab per repaint
// however many points arrive, the enlarged pixels with the red mark, the
// view's ground beyond its edges, and the last picture kept without a view.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPainter>
#include <QWindow>
#include <QtTest/QTest>
#include <memory>

#include "imaging/widgets/magnifier_dlg.h"
#include "tests/ui/gui_test_util.h"

namespace {

using ui::test::PumpUntil;

// A view whose pixel (x, y) has its own colour, counting its paints.
class PatternView : public QWidget {
 public:
  PatternView() { resize(300, 200); }
  static QRgb At(int x, int y) { return qRgb(x & 0xFF, y & 0xFF, (x * 7 + y * 3) & 0xFF); }
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent* event) override {
    ++paints;
    QImage image(size(), QImage::Format_RGB32);
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x)
        image.setPixel(x, y, At(x, y));
    QPainter(this).drawImage(event->rect(), image, event->rect());
  }
};

class MagnifierTest : public ::testing::Test {
 protected:
  MagnifierTest() {
    magnifier.SetViewSource([this] { return view_present ? &view : nullptr; });
    magnifier.resize(240, 160);
    // A window takes its size when shown.
    magnifier.show();
  }
  QImage Shown() { return magnifier.grab().toImage().convertToFormat(QImage::Format_RGB32); }
  void Key(int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&magnifier, &press);
  }

  PatternView view;
  bool view_present = true;
  CMagnifierDlg magnifier{nullptr};
};

TEST_F(MagnifierTest, TheSourceRectangleByFactorAt240By160) {
  const struct {
    int factor, half_width, half_height;
  } cases[] = {{2, 60, 40}, {3, 40, 26}, {4, 30, 20}, {5, 24, 16},
               {6, 20, 13}, {7, 17, 11}, {8, 15, 10}};
  for (const auto& c : cases) {
    magnifier.SetFactor(c.factor);
    magnifier.OnTimer(CMagnifierDlg::kRepaintTimer);
    magnifier.TrackPoint(QPoint(100, 70));
    const RECT& r = magnifier.SourceRect();
    EXPECT_EQ(r.left, 100 - c.half_width) << c.factor;
    EXPECT_EQ(r.top, 70 - c.half_height) << c.factor;
    EXPECT_EQ(r.right, 100 + c.half_width) << c.factor;
    EXPECT_EQ(r.bottom, 70 + c.half_height) << c.factor;
  }
}

TEST_F(MagnifierTest, FactorAndCaptionStayBetween2And8) {
  EXPECT_EQ(magnifier.Factor(), 4);
  EXPECT_EQ(magnifier.windowTitle(), QStringLiteral("Magnifier-400%"));
  for (int i = 0; i < 5; ++i)
    EXPECT_TRUE(magnifier.OnSysCommand(CMagnifierDlg::SC_MAXIMIZE));
  EXPECT_EQ(magnifier.Factor(), 8);
  EXPECT_EQ(magnifier.windowTitle(), QStringLiteral("Magnifier-800%"));
  Key(Qt::Key_Minus);
  EXPECT_EQ(magnifier.windowTitle(), QStringLiteral("Magnifier-700%"));
  for (int i = 0; i < 7; ++i)
    Key(Qt::Key_Minus);
  EXPECT_EQ(magnifier.Factor(), 2);
  EXPECT_EQ(magnifier.windowTitle(), QStringLiteral("Magnifier-200%"));
  Key(Qt::Key_Plus);
  EXPECT_EQ(magnifier.Factor(), 3);
  EXPECT_FALSE(magnifier.OnSysCommand(0xF060));  // close: not the factor's
  EXPECT_EQ(magnifier.Factor(), 3);
}

TEST_F(MagnifierTest, MaximiseAndMinimiseChangeTheFactorAndTheWindowStaysNormal) {
  // As the window system's buttons do it: through the window, which tells
  // the widget afterwards.
  magnifier.windowHandle()->setWindowStates(Qt::WindowMaximized);
  ASSERT_TRUE(PumpUntil(
      [this] { return magnifier.Factor() == 5 && magnifier.windowState() == Qt::WindowNoState; }));
  magnifier.windowHandle()->setWindowStates(Qt::WindowMinimized);
  ASSERT_TRUE(PumpUntil(
      [this] { return magnifier.Factor() == 4 && magnifier.windowState() == Qt::WindowNoState; }));
  EXPECT_EQ(magnifier.windowTitle(), QStringLiteral("Magnifier-400%"));
  EXPECT_EQ(magnifier.MarkRect().left, 118);
  EXPECT_EQ(magnifier.MarkRect().top, 78);
}

TEST_F(MagnifierTest, PointsBeforeTheRepaintMakeOneGrab) {
  magnifier.TrackPoint(QPoint(100, 80));
  EXPECT_EQ(view.paints, 1);
  EXPECT_FALSE(magnifier.Ready());
  magnifier.TrackPoint(QPoint(150, 90));
  EXPECT_EQ(view.paints, 1);
  // The source follows the last point; the picture is the first one's.
  EXPECT_EQ(magnifier.SourceRect().left, 120);
  EXPECT_EQ(Shown().pixel(0, 0), PatternView::At(70, 60));
  // The repaint timer shows the grab and lets the next one through.
  ASSERT_TRUE(PumpUntil([this] { return magnifier.Ready(); }));
  magnifier.TrackPoint(QPoint(150, 90));
  EXPECT_EQ(view.paints, 2);
  EXPECT_EQ(Shown().pixel(0, 0), PatternView::At(120, 70));
}

TEST_F(MagnifierTest, EveryClientPixelShowsItsViewPixelEnlargedAroundTheRedMark) {
  for (int factor : {2, 4, 8}) {
    magnifier.SetFactor(factor);
    magnifier.OnTimer(CMagnifierDlg::kRepaintTimer);
    const int x = 120, y = 90;
    magnifier.TrackPoint(QPoint(x, y));
    const QImage shown = Shown();
    const QRect mark(118, 78, 4, 4);
    for (int j = 0; j < 160; ++j) {
      for (int i = 0; i < 240; ++i) {
        const QRgb expected = mark.contains(i, j)
                                  ? qRgb(255, 0, 0)
                                  : PatternView::At(x - 240 / (2 * factor) + i / factor,
                                                    y - 160 / (2 * factor) + j / factor);
        ASSERT_EQ(shown.pixel(i, j), expected) << factor << ": " << i << ", " << j;
      }
    }
  }
}

TEST_F(MagnifierTest, BeyondTheViewTheGroundShowsAndWithoutAViewThePictureStays) {
  magnifier.TrackPoint(QPoint(10, 5));
  QImage shown = Shown();
  // The source starts at (-20, -15): its first 20 columns and 15 rows are off
  // the view, four client pixels each.
  EXPECT_EQ(shown.pixel(0, 0), QColor::fromRgb(CQvViewView::kBackground).rgb());
  EXPECT_EQ(shown.pixel(79, 100), QColor::fromRgb(CQvViewView::kBackground).rgb());
  EXPECT_EQ(shown.pixel(80, 60), PatternView::At(0, 0));
  view_present = false;
  magnifier.OnTimer(CMagnifierDlg::kRepaintTimer);
  magnifier.TrackPoint(QPoint(200, 150));
  EXPECT_FALSE(magnifier.Ready());
  shown = Shown();
  EXPECT_EQ(shown.pixel(80, 60), PatternView::At(0, 0));
}

}  // namespace
