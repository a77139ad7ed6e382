// Where the histogram window draws: the dotted grid, the axes and the four
// level curves, in client pixels for a client area of a given height. Plain
// numbers, so that the window only strokes them.
#pragma once

#include <array>
#include <span>
#include <vector>

namespace imaging::histogram_chart {

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

// A line from `from` up to, not including, `to`.
struct Segment {
  Point from;
  Point to;
  bool operator==(const Segment&) const = default;
};

// The level axis runs from x = 10 (level 0) to x = 265 (level 255).
constexpr int kFirstLevelX = 10;
// The curves' tops stay this far below the client's top.
constexpr int kTopMargin = 40;

// The dotted grid: vertical lines every 32 pixels from x = 41, from y = 40 to
// bottom - 6; horizontal lines from x = 8 to 268 every (bottom - 40) / 10
// pixels upwards from bottom - 9, while above bottom - 40 from there. A step
// of 0 (a client 41 to 49 pixels high) gives the one line at bottom - 9; a
// client 40 pixels high or less, none.
std::vector<Segment> Grid(int bottom);

// The axes: (9, 38), (9, bottom - 9), (266, bottom - 9), (266, 38).
std::array<Point, 4> Axes(int bottom);

// The curve of one colour's counts (256 levels) for the largest count of all
// four (not 0): level i at x = i + 10, rising from bottom - 10 by the count
// (linear) or its log10 (log) so that the largest reaches top + 40.
std::array<Point, 256> Curve(std::span<const long, 256> counts, long largest, int top, int bottom,
                             bool log_scale);

}  // namespace imaging::histogram_chart
