// The rectangle tracker: where its handles are, what a press hits, and what a
// drag does to the rectangle.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include "ui/framework/rect_tracker.h"

namespace ui {
namespace {

// Tests the tracker from points alone: a rectangle and a style go in, and handle rectangles, hit
// codes, the dragged rectangle and drawn pixels come out. A drag runs from BeginTrack through
// TrackTo to EndTrack, which tells whether the rectangle was changed, or to CancelTrack, which
// restores it. Rectangles are written as two corner pixels that both belong to them, so 20 to 59
// is 40 pixels wide.
constexpr unsigned kDottedOutside = RectTracker::kDottedLine | RectTracker::kResizeOutside;

TEST(RectTracker, HandlesSitOutsideAndHitCodesRunFromMinusOneToEight) {
  RectTracker tracker(QRect(QPoint(20, 10), QPoint(59, 39)), kDottedOutside);
  ASSERT_EQ(tracker.Style(), 18u);
  // Outside handles: 6 x 6 squares beyond the corners and the sides' middles.
  EXPECT_EQ(tracker.HandleRect(RectTracker::kHitTopLeft), QRect(14, 4, 6, 6));
  EXPECT_EQ(tracker.HandleRect(RectTracker::kHitBottomRight), QRect(60, 40, 6, 6));
  // A side's handle is centred on it: 20 + (40 - 6) / 2 = 37 across the top, and 10 + (30 - 6) / 2
  // = 22 down the left side.
  EXPECT_EQ(tracker.HandleRect(RectTracker::kHitTop), QRect(37, 4, 6, 6));
  EXPECT_EQ(tracker.HandleRect(RectTracker::kHitLeft), QRect(14, 22, 6, 6));
  EXPECT_TRUE(tracker.HandleRect(RectTracker::kHitMiddle).isNull());

  // Codes 0 to 3 are the corners clockwise from the top left, 4 to 7 the sides clockwise from the
  // top, 8 the inside and -1 a miss. The points (19, 25) and (40, 45) lie on the last pixel of
  // their handles, while (20, 10) and (59, 39) are the rectangle's own corners and count as
  // inside.
  const struct {
    QPoint point;
    int hit;
  } cases[] = {
      {{15, 5}, 0},  {{62, 5}, 1},     {{62, 42}, 2}, {{15, 42}, 3}, {{40, 6}, 4},
      {{62, 25}, 5}, {{40, 42}, 6},    {{16, 25}, 7}, {{40, 25}, 8}, {{20, 10}, 8},
      {{59, 39}, 8}, {{100, 100}, -1}, {{19, 25}, 7}, {{40, 45}, 6}, {{0, 0}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.x() << "," << c.point.y());
    EXPECT_EQ(tracker.HitTest(c.point), c.hit);
  }
  // Without a resize style there are no handles to hit; nothing at all
  // without a rectangle.
  tracker.SetStyle(RectTracker::kDottedLine);
  EXPECT_EQ(tracker.HitTest({15, 5}), -1);
  EXPECT_EQ(RectTracker().HitTest({0, 0}), -1);
}

TEST(RectTracker, DragsMoveResizeOrDrawARubberBand) {
  const QRect start(QPoint(20, 10), QPoint(59, 39));
  // A side moves by the drag's offset along its own axis: the right edge at 59 dragged by -60
  // lands on -1, beyond the left edge at 20. With inversion allowed the result spans -1 to 20;
  // without it the edge stops at 20, one pixel wide.
  const struct {
    const char* name;
    int hit;
    QPoint from;
    QPoint to;
    bool allow_invert;
    bool accepted;
    QRect result;  // normalised
  } cases[] = {
      {"move", 8, {30, 20}, {35, 15}, true, true, QRect(QPoint(25, 5), QPoint(64, 34))},
      {"bottom-right corner",
       2,
       {62, 42},
       {72, 52},
       true,
       true,
       QRect(QPoint(20, 10), QPoint(69, 49))},
      {"left side", 7, {16, 25}, {10, 0}, true, true, QRect(QPoint(14, 10), QPoint(59, 39))},
      {"inverted past the left edge",
       5,
       {62, 25},
       {2, 25},
       true,
       true,
       QRect(QPoint(-1, 10), QPoint(20, 39))},
      {"stopped at the left edge",
       5,
       {62, 25},
       {2, 25},
       false,
       true,
       QRect(QPoint(20, 10), QPoint(20, 39))},
      {"a press without a move", 8, {30, 20}, {30, 20}, true, false, start},
      {"rubber band", -1, {100, 80}, {70, 60}, true, true, QRect(QPoint(70, 60), QPoint(100, 80))},
      {"rubber band of one point", -1, {100, 80}, {100, 80}, true, false, start},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RectTracker tracker(start, kDottedOutside);
    tracker.BeginTrack(c.from, c.hit, c.allow_invert);
    EXPECT_TRUE(tracker.IsTracking());
    // The halfway stop checks that offsets count from the press and do not add up: the corner drag
    // passes +5 and ends at +10, not +15.
    tracker.TrackTo((c.from + c.to) / 2);
    tracker.TrackTo(c.to);
    EXPECT_EQ(tracker.EndTrack(), c.accepted);
    EXPECT_FALSE(tracker.IsTracking());
    tracker.NormalizeRect();
    EXPECT_EQ(tracker.Rect(), c.result);
  }
  // Esc puts the rectangle back.
  RectTracker tracker(start, kDottedOutside);
  tracker.BeginTrack({30, 20}, RectTracker::kHitMiddle);
  tracker.TrackTo({90, 90});
  tracker.CancelTrack();
  EXPECT_EQ(tracker.Rect(), start);
  EXPECT_FALSE(tracker.EndTrack());
}

TEST(RectTracker, DrawsADottedOutlineWithSolidHandlesAndSetsCursors) {
  RectTracker tracker(QRect(QPoint(10, 10), QPoint(49, 29)), kDottedOutside);
  QImage image(70, 50, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    tracker.Draw(painter);
  }
  // The top edge alternates ink and gaps; the handles are filled squares.
  int ink = 0;
  // The edge has 40 pixels, so the bounds below rule out both a solid line and a nearly empty one.
  for (int x = 10; x <= 49; ++x)
    ink += image.pixel(x, 10) == qRgb(0, 0, 0);
  EXPECT_GT(ink, 5);
  EXPECT_LT(ink, 40);
  EXPECT_EQ(image.pixel(6, 6), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(52, 32), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(30, 20), qRgb(255, 255, 255));

  // No rectangle: nothing at all, though the null rectangle's corners (0, 0)
  // and (-1, -1) read as an inverted one.
  QImage blank(20, 20, QImage::Format_RGB32);
  blank.fill(Qt::white);
  QImage drawn = blank;
  {
    QPainter painter(&drawn);
    RectTracker(QRect(), kDottedOutside).Draw(painter);
  }
  EXPECT_EQ(drawn, blank);

  QWidget widget;
  EXPECT_TRUE(tracker.SetCursor(widget, {6, 6}));
  EXPECT_EQ(widget.cursor().shape(), Qt::SizeFDiagCursor);
  EXPECT_TRUE(tracker.SetCursor(widget, {30, 20}));
  EXPECT_EQ(widget.cursor().shape(), Qt::SizeAllCursor);
  // A miss returns false and leaves the widget's cursor as the last hit set it, so the caller has
  // to choose the cursor there.
  EXPECT_FALSE(tracker.SetCursor(widget, {65, 5}));
  EXPECT_EQ(widget.cursor().shape(), Qt::SizeAllCursor);
}

}  // namespace
}  // namespace ui
