// Where the histogram window draws, by the client's height: the grid's rows
// (with the step of 0 that must not hang), the axes, and the curves' points in
// the linear and the log scale.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "imaging/core/histogram_chart.h"

namespace imaging::histogram_chart {
namespace {

std::vector<int> RowsOf(const std::vector<Segment>& grid) {
  std::vector<int> rows;
  for (const Segment& s : grid) {
    if (s.from.y == s.to.y) {
      EXPECT_EQ(s.from.x, 8);
      EXPECT_EQ(s.to.x, 268);
      rows.push_back(s.from.y);
    }
  }
  return rows;
}

TEST(HistogramChart, GridRowsByClientHeight) {
  const struct {
    int bottom;
    std::vector<int> rows;
  } cases[] = {
      {170, {161, 148, 135, 122, 109, 96, 83, 70, 57, 44}},  // every 13 from 161
      {187, {178, 164, 150, 136, 122, 108, 94, 80, 66, 52, 38}},
      {50, {41, 40, 39, 38, 37, 36, 35, 34, 33, 32}},  // step 1
      {45, {36}},                                      // step 0: the one line
      {41, {32}},
      {40, {}},
      {30, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RowsOf(Grid(c.bottom)), c.rows) << c.bottom;
}

TEST(HistogramChart, GridColumnsAndAxes) {
  std::vector<Segment> columns;
  for (const Segment& s : Grid(170)) {
    if (s.from.x == s.to.x)
      columns.push_back(s);
  }
  ASSERT_EQ(columns.size(), 7u);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    EXPECT_EQ(columns[i].from, (Point{41 + 32 * static_cast<int>(i), 40}));
    EXPECT_EQ(columns[i].to, (Point{41 + 32 * static_cast<int>(i), 164}));
  }
  EXPECT_EQ(Axes(170), (std::array<Point, 4>{Point{9, 38}, {9, 161}, {266, 161}, {266, 38}}));
}

TEST(HistogramChart, CurvesRiseFromTheBaseToTopPlus40) {
  std::array<long, 256> counts{};
  counts[0] = 1000;
  counts[10] = 250;
  counts[20] = 9;
  // Client 360 x 170: base 160, height 120.
  const auto linear = Curve(counts, 1000, 0, 170, false);
  EXPECT_EQ(linear[0], (Point{10, 40}));
  EXPECT_EQ(linear[10], (Point{20, 130}));  // 160 - 250 * 0.12
  EXPECT_EQ(linear[20], (Point{30, 158}));  // 160 - 1.08, truncated
  EXPECT_EQ(linear[255], (Point{265, 160}));
  const auto log = Curve(counts, 1000, 0, 170, true);
  EXPECT_EQ(log[0], (Point{10, 40}));
  // 160 - log10(251) * 120 / log10(1001) = 160 - 95.99...
  EXPECT_EQ(log[10], (Point{20, 64}));
  EXPECT_EQ(log[20], (Point{30, 120}));  // 160 - 40.0 (log10 10 = 1/3 of log10 1001 nearly)
  EXPECT_EQ(log[255], (Point{265, 160}));
  // The largest reaches top + 40 wherever the client's top is.
  EXPECT_EQ(Curve(counts, 1000, 5, 175, true)[0], (Point{10, 45}));
}

}  // namespace
}  // namespace imaging::histogram_chart
