/*
 * Computes distances, angles, areas, circles and arcs from plain points and keeps no state. Much
 * of it rests on the cross product, for signed areas, and the dot product, for projections.
 * ArcThrough builds on CircleThrough and passes its refusal on. Only the arc's angles have a
 * direction on screen, so only they go through the flip of the y axis.
 */
#include "measure/geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace measure {
namespace {

double Cross(QPointF u, QPointF v) {
  return u.x() * v.y() - u.y() * v.x();
}

double Dot(QPointF u, QPointF v) {
  return u.x() * v.x() + u.y() * v.y();
}

double Degrees(double radians) {
  return radians * 180.0 / std::numbers::pi;
}

// Screen angles grow counter-clockwise although y grows downwards.
double ScreenAngle(QPointF centre, QPointF p) {
  return std::atan2(centre.y() - p.y(), p.x() - centre.x());
}

// An angle brought into [0, 2 pi).
double Turn(double radians) {
  // fmod keeps the sign of its input, so a negative rest is lifted by one full turn: -90 degrees,
  // in radians, becomes 270.
  const double full = 2.0 * std::numbers::pi;
  double r = std::fmod(radians, full);
  return r < 0.0 ? r + full : r;
}

}  // namespace

double Distance(QPointF a, QPointF b) {
  return std::hypot(b.x() - a.x(), b.y() - a.y());
}

std::optional<Circle> CircleThrough(QPointF a, QPointF b, QPointF c) {
  const QPointF ab = b - a;
  const QPointF ac = c - a;
  const double d = 2.0 * Cross(ab, ac);
  // The points are integers in practice: a tiny determinant means a line.
  if (std::fabs(d) < 1e-9)
    return std::nullopt;
  // For (0,0), (2,0) and (0,2), d is 8 and both squares are 4, so the offset from a is (1,1) and
  // the radius is the square root of 2.
  const double ab2 = Dot(ab, ab);
  const double ac2 = Dot(ac, ac);
  const QPointF offset((ac.y() * ab2 - ab.y() * ac2) / d, (ab.x() * ac2 - ac.x() * ab2) / d);
  return Circle{a + offset, std::hypot(offset.x(), offset.y())};
}

std::optional<Arc> ArcThrough(QPointF start, QPointF middle, QPointF end) {
  const auto circle = CircleThrough(start, middle, end);
  if (!circle)
    return std::nullopt;
  const double a0 = ScreenAngle(circle->centre, start);
  // Both angles count from the start point, so they compare directly. From (1,0) to (-1,0) over
  // (0,-1) they are 90 and 180, a sweep of 180; over (0,1) they are 270 and 180, a sweep of -180.
  const double to_middle = Turn(ScreenAngle(circle->centre, middle) - a0);
  const double to_end = Turn(ScreenAngle(circle->centre, end) - a0);
  // Counter-clockwise when the middle point comes before the end that way.
  const double sweep = to_middle < to_end ? to_end : to_end - 2.0 * std::numbers::pi;
  return Arc{*circle, Degrees(a0), Degrees(sweep)};
}

double AngleDegrees(QPointF a, QPointF vertex, QPointF b) {
  const QPointF u = a - vertex;
  const QPointF v = b - vertex;
  if ((u.x() == 0.0 && u.y() == 0.0) || (v.x() == 0.0 && v.y() == 0.0))
    return 0.0;
  return Degrees(std::atan2(std::fabs(Cross(u, v)), Dot(u, v)));
}

// The sign of the sum tells the winding and is dropped. An empty span skips the loop, so the
// modulo never meets a size of 0.
double PolygonArea(std::span<const QPointF> points) {
  double twice = 0.0;
  for (std::size_t i = 0; i < points.size(); ++i)
    twice += Cross(points[i], points[(i + 1) % points.size()]);
  return std::fabs(twice) / 2.0;
}

double PolygonPerimeter(std::span<const QPointF> points) {
  double length = 0.0;
  for (std::size_t i = 0; i < points.size(); ++i)
    length += Distance(points[i], points[(i + 1) % points.size()]);
  return length;
}

double DistanceToLine(QPointF p, QPointF a, QPointF b) {
  const double length = Distance(a, b);
  if (length == 0.0)
    return Distance(p, a);
  return std::fabs(Cross(b - a, p - a)) / length;
}

QPointF FootOnLine(QPointF p, QPointF a, QPointF b) {
  const QPointF ab = b - a;
  const double length2 = Dot(ab, ab);
  if (length2 == 0.0)
    return a;
  return a + ab * (Dot(p - a, ab) / length2);
}

double DistanceToSegment(QPointF p, QPointF a, QPointF b) {
  const QPointF ab = b - a;
  const double length2 = Dot(ab, ab);
  if (length2 == 0.0)
    return Distance(p, a);
  // For (13,4) against the segment (0,0) to (10,0), t falls from 1.3 to 1, which gives a distance
  // of 5 to the end point instead of 4 to the line.
  const double t = std::clamp(Dot(p - a, ab) / length2, 0.0, 1.0);
  return Distance(p, a + ab * t);
}

}  // namespace measure
