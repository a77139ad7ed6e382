// The free selection's points as the mouse draws, closes, moves and turns them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "imaging/core/selection_polygon.h"

namespace imaging {
namespace {

std::vector<std::pair<long, long>> Points(const SelectionPolygon& s) {
  std::vector<std::pair<long, long>> points;
  for (int i = 0; i < s.count; ++i)
    points.emplace_back(s.points[std::size_t(i)].x, s.points[std::size_t(i)].y);
  return points;
}

TEST(SelectionPolygon, ADragOfTwoPointsSelectsNothingAndThreeCloseATriangle) {
  SelectionPolygon s;
  s.AddDrawnPoint({1, 1});
  s.AddDrawnPoint({5, 1});
  EXPECT_FALSE(s.Close());
  EXPECT_EQ(s.count, 2);
  s.AddDrawnPoint({5, 6});
  EXPECT_TRUE(s.Close());
  EXPECT_EQ(Points(s), (std::vector<std::pair<long, long>>{{1, 1}, {5, 1}, {5, 6}, {1, 1}}));
  EXPECT_EQ(s.KitPoints(10)[2].y, 3);  // the kit counts rows from the bottom
}

TEST(SelectionPolygon, ALongDragKeeps7998PointsAndTheCloseMakes7999) {
  SelectionPolygon s;
  for (int i = 0; i < 9000; ++i)
    s.AddDrawnPoint({i, i % 7});
  EXPECT_EQ(s.count, SelectionPolygon::kMaxDrawn);
  EXPECT_EQ(s.points[7997].x, 7997);
  ASSERT_TRUE(s.Close());
  EXPECT_EQ(s.count, 7999);
  EXPECT_EQ(s.points[7998].x, 0);
}

TEST(SelectionPolygon, AShiftDragIsFiveCornersAndIsNotClosedAgain) {
  SelectionPolygon s;
  s.DragRectangle({10, 10});
  EXPECT_EQ(s.count, 1);
  s.DragRectangle({40, 40});
  s.DragRectangle({50, 30});
  const std::vector<std::pair<long, long>> corners{
      {10, 10}, {50, 10}, {50, 30}, {10, 30}, {10, 10}};
  EXPECT_EQ(Points(s), corners);
  EXPECT_TRUE(s.rectangle);
  ASSERT_TRUE(s.Close());
  EXPECT_EQ(Points(s), corners);
}

TEST(SelectionDrag, CtrlMovesEveryPointAndTheKindIsFixedAtThePress) {
  SelectionPolygon s;
  for (POINT p : {POINT{3, 3}, POINT{9, 3}, POINT{6, 8}})
    s.AddDrawnPoint(p);
  ASSERT_TRUE(s.Close());
  SelectionDrag drag;
  // Without Ctrl a free polygon cannot be turned.
  EXPECT_FALSE(drag.Begin(s, false, {5, 5}));
  EXPECT_FALSE(drag.Active());
  ASSERT_TRUE(drag.Begin(s, true, {5, 5}));
  EXPECT_EQ(drag.kind(), SelectionDrag::Kind::kMove);
  drag.MoveTo(s, {8, 5});
  drag.MoveTo(s, {10, 5});
  EXPECT_EQ(Points(s), (std::vector<std::pair<long, long>>{{8, 3}, {14, 3}, {11, 8}, {8, 3}}));
  drag.End();
  drag.MoveTo(s, {20, 20});  // acts only while active
  EXPECT_EQ(s.points[0].x, 8);
}

TEST(SelectionDrag, ARectangleTurnsAboutItsCentreAndTheNextTurnStartsFromTheNewCorners) {
  SelectionPolygon s;
  s.DragRectangle({10, 10});
  s.DragRectangle({50, 30});
  SelectionDrag drag;
  ASSERT_TRUE(drag.Begin(s, false, {60, 20}));
  EXPECT_EQ(drag.kind(), SelectionDrag::Kind::kRotate);
  EXPECT_EQ(drag.PivotX(), 30);
  EXPECT_EQ(drag.PivotY(), 20);
  // An eighth of a turn, in two steps; the points are the real corners
  // truncated toward zero.
  drag.MoveTo(s, {60, 35});
  drag.MoveTo(s, {60, 50});
  EXPECT_EQ(Points(s),
            (std::vector<std::pair<long, long>>{{22, -1}, {51, 27}, {37, 41}, {8, 12}, {22, -1}}));
  drag.End();
  // The next turn's centre: the mean x of corners 0 and 1, the mean y of 0 and
  // 3, from the points as they are now.
  ASSERT_TRUE(drag.Begin(s, false, {0, 0}));
  EXPECT_EQ(drag.PivotX(), 36);
  EXPECT_EQ(drag.PivotY(), 5);
}

}  // namespace
}  // namespace imaging
