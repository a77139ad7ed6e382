// The plane geometry of the measuring tools, in image pixels and double
// precision: circles through points, angles, arcs, polygons and distances to
// a line. Plain functions, so that the numbers are tested alone.
#pragma once

#include <QPointF>
#include <optional>
#include <span>

#include "measure/calibration.h"

namespace measure {

struct Circle {
  QPointF centre;
  double radius = 0.0;
};

// The arc from a start point through a middle point to an end point.
struct Arc {
  Circle circle;
  double start_degrees = 0.0;  // of the start point, counter-clockwise on screen
  double sweep_degrees = 0.0;  // signed: the way round that passes the middle point
};

QVVMEASURE_EXPORT double Distance(QPointF a, QPointF b);

// The circle through three points; nothing when they lie on one line (or two
// of them coincide).
QVVMEASURE_EXPORT std::optional<Circle> CircleThrough(QPointF a, QPointF b, QPointF c);

// The arc from start through middle to end; nothing for collinear points.
QVVMEASURE_EXPORT std::optional<Arc> ArcThrough(QPointF start, QPointF middle, QPointF end);

// The angle at vertex between the rays to a and to b, 0..180 degrees; 0 when
// a ray has no length.
QVVMEASURE_EXPORT double AngleDegrees(QPointF a, QPointF vertex, QPointF b);

// Area and perimeter of the closed polygon (the last point joins the first).
QVVMEASURE_EXPORT double PolygonArea(std::span<const QPointF> points);
QVVMEASURE_EXPORT double PolygonPerimeter(std::span<const QPointF> points);

// Distance from p to the infinite line through a and b (to a when a == b),
// and the foot of the perpendicular from p on that line.
QVVMEASURE_EXPORT double DistanceToLine(QPointF p, QPointF a, QPointF b);
QVVMEASURE_EXPORT QPointF FootOnLine(QPointF p, QPointF a, QPointF b);

// Distance from p to the segment from a to b.
QVVMEASURE_EXPORT double DistanceToSegment(QPointF p, QPointF a, QPointF b);

}  // namespace measure
