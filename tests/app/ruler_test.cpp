// The rulers: where ticks and labels go for a zoom and scroll position, and
// what a picture's frame shows: hidden rulers until its view reports, tick
// columns in the drawn ruler, a marker that changes only its own columns, and
// reports that reach only the ruler they are for.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPixmap>
#include <cmath>
#include <limits>

#include "app/child_frame.h"
#include "app/ruler_geometry.h"
#include "tests/app/app_fixture.h"
#include "ui/controls/dialog_controls.h"
#include "ui/framework/view.h"

namespace app::test {
namespace {

TEST(RulerGeometry, TicksAndLabelsFollowZoomAndScroll) {
  // A 300 x 200 picture at the view's corner; the vertical ruler is 24 wide.
  const struct {
    const char* name;
    RulerReport report;
    std::vector<int> small_ticks_start;  // the first few small ticks
    std::vector<int> large_ticks;
    std::vector<RulerLabel> labels;
  } cases[] = {
      {"zoom 1",
       {0, 0, 0, 0, 300, 200, 1.0f},
       {25, 30, 35},
       {25, 125, 225, 325},
       {{12, "   0"}, {112, " 100"}, {212, " 200"}, {312, " 300"}}},
      {"zoom 2",
       {0, 0, 0, 0, 600, 400, 2.0f},
       {25, 35, 45},
       {25, 225},
       {{12, "   0"}, {212, " 100"}}},
      // Scrolled by 50: everything 50 further left; the 0 label is cut off at
      // the left, so the first readable one is 100.
      {"scroll 50",
       {50, 0, 0, 0, 300, 200, 1.0f},
       {0, 5, 10},
       {75, 175, 275},
       {{-38, "   0"}, {62, " 100"}, {162, " 200"}, {262, " 300"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RulerMarks marks = HorizontalRulerMarks(c.report, 24, 400);
    ASSERT_GE(marks.small_ticks.size(), c.small_ticks_start.size());
    EXPECT_EQ(std::vector<int>(marks.small_ticks.begin(),
                               marks.small_ticks.begin() + c.small_ticks_start.size()),
              c.small_ticks_start);
    EXPECT_EQ(marks.large_ticks, c.large_ticks);
    EXPECT_EQ(marks.labels, c.labels);
  }
}

TEST(RulerGeometry, TheVerticalRulerLabelsRunDownFromTheImageTop) {
  const RulerMarks marks = VerticalRulerMarks({0, 0, 0, 0, 300, 200, 1.0f}, 400);
  // The first label sits lower so that it does not run off the top.
  EXPECT_EQ(marks.labels, (std::vector<RulerLabel>{{15, "  0"}, {110, "100"}, {210, "200"}}));
  EXPECT_EQ(marks.large_ticks, (std::vector<int>{1, 101, 201}));
  // Every 5 pixels over the picture's height, both ends included.
  EXPECT_EQ(marks.small_ticks.size(), 41u);
  EXPECT_EQ(marks.small_ticks.back(), 201);

  // Scrolled down by 50: the ticks move up, the 0 label is gone above the
  // ruler, and the 100 label sits 10 below its place (not 15).
  const RulerMarks scrolled = VerticalRulerMarks({0, 50, 0, 0, 300, 200, 1.0f}, 400);
  EXPECT_EQ(scrolled.large_ticks, (std::vector<int>{51, 151}));
  EXPECT_EQ(scrolled.labels.front(), (RulerLabel{60, "100"}));
}

TEST(RulerGeometry, AZoomThatScalesNothingGivesNoMarks) {
  for (const float zoom : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(zoom);
    const RulerReport report{0, 0, 0, 0, 300, 200, zoom};
    const RulerMarks h = HorizontalRulerMarks(report, 24, 400);
    const RulerMarks v = VerticalRulerMarks(report, 400);
    EXPECT_TRUE(h.small_ticks.empty() && h.large_ticks.empty() && h.labels.empty());
    EXPECT_TRUE(v.small_ticks.empty() && v.large_ticks.empty() && v.labels.empty());
  }
}

TEST(RulerGeometry, AHugePictureAtATinyZoomCostsNoMoreThanTheRuler) {
  // Two million pixels wide at 1/10000: ticks closer than a pixel share one.
  const RulerMarks marks = HorizontalRulerMarks({0, 0, 0, 0, 200, 100, 1e-4f}, 24, 400);
  EXPECT_LE(marks.small_ticks.size(), 201u);
  EXPECT_EQ(marks.small_ticks.front(), 25);
  EXPECT_TRUE(std::is_sorted(marks.small_ticks.begin(), marks.small_ticks.end()));
}

TEST(RulerGeometry, TheLabelStepIsARoundNumberThatKeepsLabelsApart) {
  const struct {
    float zoom;
    double step;
  } cases[] = {
      {8.0f, 100},    {1.0f, 100},   {0.41f, 100},    {0.39f, 200},   {0.25f, 200},
      {0.21f, 200},   {0.19f, 500},  {0.081f, 500},   {0.079f, 1000}, {0.041f, 1000},
      {0.039f, 2000}, {0.01f, 5000}, {1e-4f, 500000},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RulerLabelStep(c.zoom), c.step) << c.zoom;
  // The smallest zoom still ends with a finite step.
  EXPECT_TRUE(std::isfinite(RulerLabelStep(std::numeric_limits<float>::denorm_min())));
}

TEST(RulerGeometry, LabelsNeverTouchAtAnyZoom) {
  // A picture wide and tall enough for many labels, at zooms from far out to
  // close up, on both rulers.
  for (const float zoom : {0.05f, 0.1f, 0.125f, 0.25f, 0.3f, 0.33f, 0.5f, 0.75f, 1.0f, 3.0f}) {
    SCOPED_TRACE(zoom);
    const int extent = static_cast<int>(20000 * zoom);
    const RulerReport report{0, 0, 0, 0, extent, extent, zoom};
    const double step = RulerLabelStep(zoom);
    for (const auto& labels :
         {HorizontalRulerMarks(report, 24, 1600).labels, VerticalRulerMarks(report, 1600).labels}) {
      ASSERT_GE(labels.size(), 2u);
      for (std::size_t i = 1; i < labels.size(); ++i) {
        // Positions are truncated to pixels: a pixel less is the same room.
        EXPECT_GE(labels[i].position - labels[i - 1].position, kRulerLabelRoom - 1)
            << labels[i - 1].text.toStdString() << " and " << labels[i].text.toStdString();
        EXPECT_DOUBLE_EQ(labels[i].text.toDouble() - labels[i - 1].text.toDouble(), step);
      }
    }
  }
}

TEST(RulerGeometry, TheRoomHoldsTheWidestLabelInTheRulersFont) {
  QFont font = QApplication::font();
  font.setPixelSize(kRulerFontPixels);
  // Six digits: a picture a million pixels wide.
  EXPECT_LT(QFontMetrics(font).horizontalAdvance(QStringLiteral("999999")), kRulerLabelRoom);
}

class RulerFrameTest : public AppTest {
 protected:
  // The 160 x 120 sample picture in its frame.
  CChildFrame* OpenPicture() {
    app->OnLoadResource(32773);
    Pump();
    auto* child = dynamic_cast<CChildFrame*>(frame()->MDIGetActive());
    return child;
  }

  // A report as the view makes it, without a mouse position.
  static void Report(CChildFrame& frame, int part, const RulerReport& r) {
    frame.UpdateRulers(part, r.scroll_x, r.scroll_y, 0, 0, r.image_left, r.image_top, r.image_right,
                       r.image_bottom, r.zoom);
  }

  static void MoveMouse(QWidget* view, QPoint position) {
    QMouseEvent move(QEvent::MouseMove, position, view->mapToGlobal(position), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &move);
  }

  // The columns (or rows) in which two pictures differ.
  static std::vector<int> ChangedLines(const QImage& a, const QImage& b, Qt::Orientation along) {
    std::vector<int> lines;
    const int count = along == Qt::Horizontal ? a.width() : a.height();
    for (int i = 0; i < count; ++i) {
      const int across = along == Qt::Horizontal ? a.height() : a.width();
      for (int j = 0; j < across; ++j) {
        const QPoint p = along == Qt::Horizontal ? QPoint(i, j) : QPoint(j, i);
        if (a.pixel(p) != b.pixel(p)) {
          lines.push_back(i);
          break;
        }
      }
    }
    return lines;
  }
};

TEST_F(RulerFrameTest, APictureGetsRulersTheStartPageDoesNot) {
  Start();
  auto* start_page = dynamic_cast<CChildFrame*>(frame()->MDIGetActive());
  ASSERT_NE(start_page, nullptr);
  EXPECT_FALSE(start_page->HorizontalRuler().isVisible());
  EXPECT_FALSE(start_page->VerticalRuler().isVisible());

  CChildFrame* child = OpenPicture();
  ASSERT_NE(child, nullptr);
  CHRulerBar& h = child->HorizontalRuler();
  CVRulerBar& v = child->VerticalRuler();
  ASSERT_TRUE(h.isVisible());
  ASSERT_TRUE(v.isVisible());
  EXPECT_EQ(ui::GetDlgCtrlID(h), 1232);
  EXPECT_EQ(ui::GetDlgCtrlID(v), 1233);
  EXPECT_EQ(h.Marker(), -1);
  // Across the full width on top; the vertical one below it, left of the view.
  ui::View* view = child->GetActiveView();
  const QPoint h_origin = h.mapTo(child, QPoint(0, 0));
  const QPoint v_origin = v.mapTo(child, QPoint(0, 0));
  const QPoint view_origin = view->mapTo(child, QPoint(0, 0));
  EXPECT_EQ(v_origin, h_origin + QPoint(0, h.height()));
  EXPECT_EQ(view_origin, v_origin + QPoint(v.width(), 0));
  EXPECT_EQ(h.width(), v.width() + view->width());
  EXPECT_EQ(h.height(), 26);
  EXPECT_EQ(v.width(), 26);
  // The picture's place at zoom 1, as the view laid it out (centred).
  const RulerReport& place = h.Report();
  EXPECT_EQ(place.image_right - place.image_left, 160);
  EXPECT_EQ(place.image_bottom - place.image_top, 120);
  EXPECT_EQ(place.zoom, 1.0f);
  EXPECT_EQ(v.Report().image_top, place.image_top);

  // Drawn: the background, a large tick where the picture starts (after the
  // vertical ruler), a small one 5 pixels on, nothing between.
  const QImage ruler = h.grab().toImage();
  const QRgb pen = ruler.pixel(1, 10);
  const int x0 = v.width() + 1 + place.image_left;
  EXPECT_EQ(QColor(ruler.pixel(x0 + 2, 20)), QColor(216, 231, 252));
  EXPECT_EQ(ruler.pixel(x0, 16), pen);
  EXPECT_EQ(ruler.pixel(x0, 24), pen);
  EXPECT_EQ(ruler.pixel(x0 + 5, 23), pen);
  EXPECT_NE(ruler.pixel(x0 + 5, 17), pen);
  EXPECT_NE(ruler.pixel(x0 + 3, 23), pen);
  const QImage vertical = v.grab().toImage();
  const int y0 = 1 + place.image_top;
  EXPECT_EQ(vertical.pixel(20, y0), pen);      // large tick at the picture's top
  EXPECT_EQ(vertical.pixel(25, y0 + 5), pen);  // small tick 5 pixels down
  EXPECT_NE(vertical.pixel(25, y0 + 3), pen);
}

TEST_F(RulerFrameTest, TheMouseMarkerChangesOnlyItsOwnColumns) {
  Start();
  CChildFrame* child = OpenPicture();
  ASSERT_NE(child, nullptr);
  CHRulerBar& h = child->HorizontalRuler();
  CVRulerBar& v = child->VerticalRuler();
  ui::View* view = child->GetActiveView();
  const QImage h_before = h.grab().toImage();
  const QImage v_before = v.grab().toImage();

  MoveMouse(view, QPoint(40, 30));
  const QImage h_first = h.grab().toImage();
  const QImage v_first = v.grab().toImage();
  const int column = v.width() + 1 + 40;
  EXPECT_EQ(h.Marker(), column);
  EXPECT_EQ(v.Marker(), 31);
  EXPECT_EQ(ChangedLines(h_before, h_first, Qt::Horizontal), std::vector<int>{column});
  EXPECT_EQ(ChangedLines(v_before, v_first, Qt::Vertical), std::vector<int>{31});
  // Inverted from the third row down.
  EXPECT_EQ(h_first.pixel(column, 1), h_before.pixel(column, 1));
  EXPECT_EQ(h_first.pixel(column, 10), ~h_before.pixel(column, 10) | 0xff000000u);

  MoveMouse(view, QPoint(70, 30));
  const QImage h_second = h.grab().toImage();
  EXPECT_EQ(ChangedLines(h_first, h_second, Qt::Horizontal),
            (std::vector<int>{column, column + 30}));
  // The vertical marker stayed: its ruler is unchanged.
  EXPECT_TRUE(ChangedLines(v_first, v.grab().toImage(), Qt::Vertical).empty());

  // A layout report repaints the ruler; the marker stays where it was.
  Report(*child, 0, h.Report());
  EXPECT_EQ(h.grab().toImage(), h_second);
}

TEST_F(RulerFrameTest, AScrollReportReachesOnlyItsOwnRuler) {
  Start();
  CChildFrame* child = OpenPicture();
  ASSERT_NE(child, nullptr);
  CHRulerBar& h = child->HorizontalRuler();
  CVRulerBar& v = child->VerticalRuler();
  const QImage h_before = h.grab().toImage();
  const QImage v_before = v.grab().toImage();

  // Vertical scrolling: the horizontal ruler is untouched.
  RulerReport place = h.Report();
  place.scroll_y = 50;
  Report(*child, 1, place);
  EXPECT_EQ(h.grab().toImage(), h_before);
  EXPECT_EQ(h.Report().scroll_y, 0);
  EXPECT_NE(v.grab().toImage(), v_before);
  EXPECT_EQ(v.Report().scroll_y, 50);

  // Horizontal scrolling: the vertical ruler is untouched.
  const QImage v_scrolled = v.grab().toImage();
  place.scroll_x = 30;
  Report(*child, 2, place);
  EXPECT_EQ(v.grab().toImage(), v_scrolled);
  EXPECT_NE(h.grab().toImage(), h_before);

  // A zoom that scales nothing leaves the background and the border.
  place = {0, 0, place.image_left, place.image_top, place.image_right, place.image_bottom, 0.0f};
  Report(*child, 0, place);
  const QImage blank = h.grab().toImage();
  const int x0 = v.width() + 1 + place.image_left;
  EXPECT_EQ(QColor(blank.pixel(x0, 20)), QColor(216, 231, 252));
  EXPECT_EQ(blank.pixel(1, 10), h_before.pixel(1, 10));
}

}  // namespace
}  // namespace app::test
