/*
 * Turns an item, a kind with its points, into measured values, a label and a distance for hit
 * testing. ValuesOf works in image pixels alone; the calibration enters only through InUnits and
 * UnitOf, so the same item can be read in another unit without touching its points. ItemLabel runs
 * the whole chain: values, formatted number, unit. The order of the points carries meaning: a
 * circle given by its centre has it first, and a parallel or perpendicular has its own point first
 * and then two points of the reference line.
 */
#include "measure/measure_item.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace measure {
namespace {

Value Length(const QString& quantity, double pixels) {
  return {quantity, pixels, Dimension::kLength};
}

Value Area(double square_pixels) {
  return {QStringLiteral("Area"), square_pixels, Dimension::kArea};
}

// No circle, as for three points on one line, gives no values, and the item's label is then empty.
std::vector<Value> CircleValues(const std::optional<Circle>& circle) {
  if (!circle)
    return {};
  const double r = circle->radius;
  return {Length(QStringLiteral("Radius"), r), Area(std::numbers::pi * r * r)};
}

// The first point is the shared centre and each later one sets a rim, so the number in "Radius 1"
// is also the index of its point.
std::vector<Value> ConcentricValues(const Item& item) {
  std::vector<Value> values;
  for (std::size_t i = 1; i < item.points.size(); ++i) {
    values.push_back(
        Length(QStringLiteral("Radius %1").arg(i), Distance(item.points[0], item.points[i])));
  }
  return values;
}

// Distance from p to the rim of a circle.
double RimDistance(const Circle& circle, QPointF p) {
  return std::fabs(Distance(circle.centre, p) - circle.radius);
}

// Infinity is the neutral start for the minimum and remains the result when there are no points. A
// single point has no segment and is measured directly. Closing needs more than two points, since
// with two the closing segment would be the first one again.
double PolylineDistance(const std::vector<QPointF>& points, QPointF p, bool closed) {
  double best = std::numeric_limits<double>::infinity();
  const std::size_t n = points.size();
  for (std::size_t i = 0; i + 1 < n; ++i)
    best = std::min(best, DistanceToSegment(p, points[i], points[i + 1]));
  if (closed && n > 2)
    best = std::min(best, DistanceToSegment(p, points[n - 1], points[0]));
  if (n == 1)
    best = Distance(p, points[0]);
  return best;
}

}  // namespace

// Moves the reference line sideways until it passes through the first point. For (3,4) and the
// line (0,0) to (10,0), the foot is (3,0), the shift (0,4) and the ends are (0,4) and (10,4).
std::pair<QPointF, QPointF> ParallelEnds(const Item& item) {
  const QPointF shift = item.points[0] - FootOnLine(item.points[0], item.points[1], item.points[2]);
  return {item.points[1] + shift, item.points[2] + shift};
}

// The switch has no default, so a compiler can warn when a new kind is added without a name.
QString KindName(ItemKind kind) {
  switch (kind) {
    case ItemKind::kLine:
      return QStringLiteral("Line");
    case ItemKind::kParallel:
      return QStringLiteral("Parallel");
    case ItemKind::kPerpendicular:
      return QStringLiteral("Perpendicular");
    case ItemKind::kRectangle:
      return QStringLiteral("Rectangle");
    case ItemKind::kTwoPointCircle:
      return QStringLiteral("Two Point Circle");
    case ItemKind::kThreePointCircle:
      return QStringLiteral("Three Point Circle");
    case ItemKind::kDiameterCircle:
      return QStringLiteral("Diameter Circle");
    case ItemKind::kConcentricCircle:
      return QStringLiteral("Concentric Circle");
    case ItemKind::kPolygon:
      return QStringLiteral("Polygon");
    case ItemKind::kAngle:
      return QStringLiteral("Angle");
    case ItemKind::kArc:
      return QStringLiteral("Arc");
    case ItemKind::kCount:
      return QStringLiteral("Count");
    case ItemKind::kRemark:
      return QStringLiteral("Remark");
  }
  return {};
}

// Gives nothing while points are still missing, so it can be asked about an unfinished item.
std::optional<Circle> CircleOf(const Item& item) {
  const auto& p = item.points;
  switch (item.kind) {
    case ItemKind::kTwoPointCircle:
    case ItemKind::kConcentricCircle:
      if (p.size() < 2)
        return std::nullopt;
      // For concentric circles this is the first rim only; the others are worked out from the
      // points where they are needed.
      return Circle{p[0], Distance(p[0], p[1])};
    case ItemKind::kDiameterCircle:
      if (p.size() < 2)
        return std::nullopt;
      return Circle{(p[0] + p[1]) / 2.0, Distance(p[0], p[1]) / 2.0};
    case ItemKind::kThreePointCircle:
    case ItemKind::kArc:
      if (p.size() < 3)
        return std::nullopt;
      return CircleThrough(p[0], p[1], p[2]);
    default:
      return std::nullopt;
  }
}

// Apart from the circles, points are indexed without a check, so the item must be complete: two
// points for a line or rectangle, three for a parallel, perpendicular, angle or arc.
std::vector<Value> ValuesOf(const Item& item) {
  const auto& p = item.points;
  switch (item.kind) {
    case ItemKind::kLine:
      return {Length(QStringLiteral("Length"), Distance(p[0], p[1]))};
    case ItemKind::kParallel:
    case ItemKind::kPerpendicular:
      return {Length(QStringLiteral("Distance"), DistanceToLine(p[0], p[1], p[2]))};
    case ItemKind::kRectangle: {
      // The two points are opposite corners in any order, hence the absolute values.
      const double w = std::fabs(p[1].x() - p[0].x());
      const double h = std::fabs(p[1].y() - p[0].y());
      return {Length(QStringLiteral("Width"), w), Length(QStringLiteral("Height"), h), Area(w * h)};
    }
    case ItemKind::kTwoPointCircle:
    case ItemKind::kThreePointCircle:
    case ItemKind::kDiameterCircle:
      return CircleValues(CircleOf(item));
    case ItemKind::kConcentricCircle:
      return ConcentricValues(item);
    case ItemKind::kPolygon:
      return {Area(PolygonArea(p)), Length(QStringLiteral("Perimeter"), PolygonPerimeter(p))};
    case ItemKind::kAngle:
      return {{QStringLiteral("Angle"), AngleDegrees(p[0], p[1], p[2]), Dimension::kAngle}};
    case ItemKind::kArc: {
      const auto arc = ArcThrough(p[0], p[1], p[2]);
      if (!arc)
        return {};
      // The sweep is signed by direction, but angle and length are sizes. A radius of 10 with a
      // sweep of -90 gives 90 degrees and a length of about 15.71.
      const double degrees = std::fabs(arc->sweep_degrees);
      return {Length(QStringLiteral("Radius"), arc->circle.radius),
              {QStringLiteral("Angle"), degrees, Dimension::kAngle},
              Length(QStringLiteral("Length"),
                     arc->circle.radius * degrees * std::numbers::pi / 180.0)};
    }
    case ItemKind::kCount:
      return {{QStringLiteral("Count"), static_cast<double>(item.number), Dimension::kNumber}};
    case ItemKind::kRemark:
      // The 0.0 only fills the field: FormatValue takes a remark's text from the item.
      return {{QStringLiteral("Text"), 0.0, Dimension::kText}};
  }
  return {};
}

double InUnits(const Value& value, const Calibration& calibration) {
  switch (value.dimension) {
    case Dimension::kLength:
      return value.pixels * calibration.units_per_pixel;
    case Dimension::kArea:
      // An area scales with the square of the factor: 100 square pixels at 0.5 units per pixel are
      // 25 square units, not 50. Angles and counts are not scaled.
      return value.pixels * calibration.units_per_pixel * calibration.units_per_pixel;
    default:
      return value.pixels;
  }
}

QString UnitOf(Dimension dimension, const Calibration& calibration) {
  switch (dimension) {
    case Dimension::kLength:
      return calibration.unit;
    case Dimension::kArea:
      return calibration.unit + QChar(0x00B2);
    case Dimension::kAngle:
      return QString(QChar(0x00B0));
    default:
      return {};
  }
}

// The precision applies to lengths, areas and angles; a count is shown without decimals.
QString FormatValue(const Item& item, const Value& value, const Calibration& calibration,
                    int precision) {
  switch (value.dimension) {
    case Dimension::kText:
      return item.text;
    case Dimension::kNumber:
      return QString::number(value.pixels, 'f', 0);
    default:
      return QString::number(InUnits(value, calibration), 'f', precision);
  }
}

QString ItemLabel(const Item& item, const Calibration& calibration, int precision) {
  QStringList parts;
  for (const Value& value : ValuesOf(item)) {
    const QString number = FormatValue(item, value, calibration, precision);
    const QString unit = UnitOf(value.dimension, calibration);
    // The degree sign sits on the number, every other unit after a space.
    if (unit.isEmpty() || value.dimension == Dimension::kAngle)
      parts << number + unit;
    else
      parts << number + QLatin1Char(' ') + unit;
  }
  return parts.join(QStringLiteral(", "));
}

double HitDistance(const Item& item, QPointF p) {
  const auto& pts = item.points;
  switch (item.kind) {
    case ItemKind::kLine:
      return DistanceToSegment(p, pts[0], pts[1]);
    case ItemKind::kParallel: {
      // Measured to the line drawn through the first point, not to the reference line.
      const auto [a, b] = ParallelEnds(item);
      return DistanceToSegment(p, a, b);
    }
    case ItemKind::kPerpendicular:
      return DistanceToSegment(p, pts[0], FootOnLine(pts[0], pts[1], pts[2]));
    case ItemKind::kRectangle: {
      // The corners go round the outline in order; with the two given points next to each other, a
      // diagonal would count as an edge.
      const std::vector<QPointF> corners = {pts[0], QPointF(pts[1].x(), pts[0].y()), pts[1],
                                            QPointF(pts[0].x(), pts[1].y())};
      return PolylineDistance(corners, p, true);
    }
    case ItemKind::kConcentricCircle: {
      // The centre counts as part of the item, so it can be hit there as well as on a rim.
      double best = Distance(p, pts[0]);
      for (std::size_t i = 1; i < pts.size(); ++i)
        best = std::min(best, RimDistance({pts[0], Distance(pts[0], pts[i])}, p));
      return best;
    }
    case ItemKind::kTwoPointCircle:
    case ItemKind::kThreePointCircle:
    case ItemKind::kDiameterCircle:
    case ItemKind::kArc: {
      const auto circle = CircleOf(item);
      // Points on one line have no circle; the segments between them are used instead, so the item
      // can still be picked.
      return circle ? RimDistance(*circle, p) : PolylineDistance(pts, p, false);
    }
    case ItemKind::kPolygon:
      // Only the outline counts: a point deep inside the polygon is as far away as its nearest
      // edge.
      return PolylineDistance(pts, p, true);
    case ItemKind::kAngle:
      return PolylineDistance(pts, p, false);
    case ItemKind::kCount:
    case ItemKind::kRemark:
      return Distance(p, pts[0]);
  }
  // Infinity lies beyond any finite hit limit, so a kind not handled above is never picked.
  return std::numeric_limits<double>::infinity();
}

}  // namespace measure
