// The geometry under the tools where the accuracy table does not reach: arcs
// the long way round or clockwise, and degenerate input.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "measure/geometry.h"

namespace {

using measure::ArcThrough;

TEST(MeasureGeometry, AnArcGoesTheWayRoundThatPassesItsMiddlePoint) {
  // Points of the circle about (100, 100) with radius 48; y grows downwards.
  const QPointF east(148, 100), north(100, 52), west(52, 100), south(100, 148);
  const struct {
    QPointF start, middle, end;
    double sweep;
  } cases[] = {
      {east, north, west, 180.0},   // counter-clockwise on screen
      {west, north, east, -180.0},  // the same half, clockwise
      {east, west, north, -270.0},  // the long way round
      {east, north, south, 270.0},
  };
  for (const auto& c : cases) {
    const auto arc = ArcThrough(c.start, c.middle, c.end);
    ASSERT_TRUE(arc.has_value());
    EXPECT_NEAR(arc->circle.radius, 48.0, 1e-12);
    EXPECT_NEAR(arc->sweep_degrees, c.sweep, 1e-9) << c.end.x() << "," << c.end.y();
  }
}

TEST(MeasureGeometry, DegenerateInputGivesNoCircleAndNoNaN) {
  EXPECT_FALSE(measure::CircleThrough({0, 0}, {0, 0}, {5, 5}).has_value());
  EXPECT_FALSE(measure::CircleThrough({0, 0}, {4, 4}, {8, 8}).has_value());
  EXPECT_EQ(measure::AngleDegrees({5, 5}, {5, 5}, {9, 1}), 0.0);
  EXPECT_EQ(measure::AngleDegrees({0, 0}, {10, 0}, {20, 0}), 180.0);
  EXPECT_EQ(measure::DistanceToLine({3, 4}, {0, 0}, {0, 0}), 5.0);
  EXPECT_EQ(measure::PolygonArea(std::vector<QPointF>{}), 0.0);
}

}  // namespace
