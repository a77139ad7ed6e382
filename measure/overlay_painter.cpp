/*
 * Turns an item into paths in device pixels and strokes them over the picture. ShapeOf picks a
 * builder by the item's kind, and the builder returns the outline, dashed helper lines and a place
 * for the label. PaintItem and PaintPending both draw from that result, so a preview has the same
 * form as the finished item. Geometry is mapped to the device before it is stroked, which keeps
 * pen widths independent of the zoom. The builders index the points directly, so an item must
 * already hold as many as its kind needs.
 */
#include "measure/overlay_painter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace measure {
namespace {

const QColor kItemColour(255, 220, 0);
const QColor kSelectedColour(0, 200, 255);
const QColor kPendingColour(255, 128, 0);
const QColor kOutline(0, 0, 0);
constexpr double kTick = 4.0;        // device pixels, before growing
constexpr double kMarkRadius = 4.0;  // count marks and centres
constexpr double kAngleMark = 16.0;  // radius of the arc at an angle's vertex
constexpr double kLabelGap = 4.0;

// A light line over a dark one reads on bright and dark pictures alike.
void StrokeTwice(QPainter& painter, const QPainterPath& path, const QColor& colour, double grow,
                 Qt::PenStyle style = Qt::SolidLine) {
  // The wide pen has to go first. At grow 1 it is 3 pixels wide and the coloured one 1, which
  // leaves a dark pixel on either side. It stays solid under a dashed line, so the gaps show dark.
  QPen outline(kOutline, 3.0 * grow, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  painter.strokePath(path, outline);
  QPen pen(colour, 1.0 * grow, style, Qt::FlatCap, Qt::MiterJoin);
  painter.strokePath(path, pen);
}

// Device-space decorations: ticks across a line's ends, a cross on a centre.
void AddTick(QPainterPath& path, QPointF at, QPointF along, double length) {
  const double norm = std::hypot(along.x(), along.y());
  // Two ends on the same spot give no direction, and dividing by the zero length would put invalid
  // coordinates into the path.
  if (norm == 0.0)
    return;
  // The direction turned by a right angle and brought to the wanted length: along (3, 4) with
  // length 4 gives (-3.2, 2.4). The tick reaches that far to both sides, so it is twice the length
  // in all.
  const QPointF across(-along.y() / norm * length, along.x() / norm * length);
  path.moveTo(at - across);
  path.lineTo(at + across);
}

void AddCross(QPainterPath& path, QPointF at, double size) {
  path.moveTo(at - QPointF(size, 0));
  path.lineTo(at + QPointF(size, 0));
  path.moveTo(at - QPointF(0, size));
  path.lineTo(at + QPointF(0, size));
}

QPainterPath Segment(QPointF a, QPointF b) {
  QPainterPath path(a);
  path.lineTo(b);
  return path;
}

// The item's shape in device pixels and where its label goes.
struct Shape {
  // Everything here is already mapped; only the pen widths are still to be chosen.
  QPainterPath path;
  QPainterPath dashed;  // construction lines
  QPointF label_at;
};

QPainterPath CirclePath(const Circle& circle, const DeviceMapping& m) {
  QPainterPath path;
  // The ellipse is built in image pixels and mapped as a whole, so unequal scales stretch it
  // correctly. Transform includes the same half pixel shift as Map, which keeps the rim on the
  // mapped points.
  path.addEllipse(circle.centre, circle.radius, circle.radius);
  return m.Transform().map(path);
}

Shape LineShape(QPointF a, QPointF b, const DeviceMapping& m, double grow) {
  const QPointF da = m.Map(a);
  const QPointF db = m.Map(b);
  Shape s{Segment(da, db), {}, (da + db) / 2.0};
  AddTick(s.path, da, db - da, kTick * grow);
  AddTick(s.path, db, db - da, kTick * grow);
  return s;
}

Shape CircleShape(const Item& item, const DeviceMapping& m, double grow) {
  Shape s;
  const auto circle = CircleOf(item);
  // Without a circle, as for three points on one line, the shape stays empty.
  if (!circle)
    return s;
  if (item.kind == ItemKind::kConcentricCircle) {
    // Point 0 is the shared centre and each later point gives one rim. CircleOf describes only the
    // first circle, so the other radii are worked out here.
    for (std::size_t i = 1; i < item.points.size(); ++i)
      s.path.addPath(CirclePath({circle->centre, Distance(circle->centre, item.points[i])}, m));
  } else {
    s.path = CirclePath(*circle, m);
  }
  s.label_at = m.Map(circle->centre);
  AddCross(s.path, s.label_at, kMarkRadius * grow);
  return s;
}

Shape ArcShape(const Item& item, const DeviceMapping& m) {
  Shape s;
  const auto arc = ArcThrough(item.points[0], item.points[1], item.points[2]);
  if (!arc)
    return s;
  const Circle& c = arc->circle;
  const QRectF box(c.centre.x() - c.radius, c.centre.y() - c.radius, 2 * c.radius, 2 * c.radius);
  QPainterPath path;
  // Moving to the start of the arc first matters: arcTo joins the current position to the arc with
  // a straight line, which would otherwise come from the path's origin.
  path.arcMoveTo(box, arc->start_degrees);
  path.arcTo(box, arc->start_degrees, arc->sweep_degrees);
  s.path = m.Transform().map(path);
  s.label_at = m.Map(item.points[1]);
  return s;
}

Shape AngleShape(const Item& item, const DeviceMapping& m, double grow) {
  const QPointF a = m.Map(item.points[0]);
  const QPointF v = m.Map(item.points[1]);
  const QPointF b = m.Map(item.points[2]);
  Shape s{Segment(a, v), {}, v};
  s.path.lineTo(b);
  // The arc that marks the angle, between the two rays as they appear.
  const double r = kAngleMark * grow;
  // The y differences are taken upside down because device y grows downwards while the path's
  // angles run counter-clockwise.
  const double from = std::atan2(v.y() - a.y(), a.x() - v.x()) * 180.0 / std::numbers::pi;
  const double to = std::atan2(v.y() - b.y(), b.x() - v.x()) * 180.0 / std::numbers::pi;
  // Brings the turn into 0 to 360 and then takes the shorter way round. From 170 to -170 gives 20;
  // from 10 to -80 gives 270, which becomes -90.
  double sweep = std::fmod(to - from + 360.0, 360.0);
  if (sweep > 180.0)
    sweep -= 360.0;
  const QRectF box(v.x() - r, v.y() - r, 2 * r, 2 * r);
  s.dashed.arcMoveTo(box, from);
  s.dashed.arcTo(box, from, sweep);
  return s;
}

Shape PolygonShape(const Item& item, const DeviceMapping& m) {
  QPolygonF polygon;
  QPointF sum;
  for (const QPointF& p : item.points) {
    polygon << m.Map(p);
    sum += m.Map(p);
  }
  Shape s;
  s.path.addPolygon(polygon);
  // addPolygon leaves the outline open, so the last side has to be added by closing it.
  s.path.closeSubpath();
  // The mean of the corners, not the centre of the area, so corners set close together pull the
  // label towards them.
  s.label_at = item.points.empty() ? QPointF() : sum / static_cast<double>(item.points.size());
  return s;
}

Shape RectangleShape(const Item& item, const DeviceMapping& m) {
  // The corners may come in any order; without normalizing, bottomLeft could be another corner and
  // the label would move with the direction of drawing.
  const QRectF r = QRectF(m.Map(item.points[0]), m.Map(item.points[1])).normalized();
  Shape s;
  s.path.addRect(r);
  s.label_at = r.bottomLeft();
  return s;
}

Shape ShapeOf(const Item& item, const DeviceMapping& m, double grow) {
  const auto& p = item.points;
  switch (item.kind) {
    case ItemKind::kLine:
      return LineShape(p[0], p[1], m, grow);
    case ItemKind::kParallel: {
      // The solid line runs through the clicked point, while the dashed one joins that point to
      // its foot on the followed line. The label moves from the middle of the solid line to the
      // middle of the dashed one.
      const auto [a, b] = ParallelEnds(item);
      Shape s = LineShape(a, b, m, grow);
      const QPointF from = m.Map(p[0]);
      const QPointF foot = m.Map(FootOnLine(p[0], p[1], p[2]));
      s.dashed = Segment(from, foot);
      s.label_at = (from + foot) / 2.0;
      return s;
    }
    case ItemKind::kPerpendicular:
      return LineShape(p[0], FootOnLine(p[0], p[1], p[2]), m, grow);
    case ItemKind::kRectangle:
      return RectangleShape(item, m);
    case ItemKind::kTwoPointCircle:
    case ItemKind::kThreePointCircle:
    case ItemKind::kDiameterCircle:
    case ItemKind::kConcentricCircle:
      return CircleShape(item, m, grow);
    case ItemKind::kPolygon:
      return PolygonShape(item, m);
    case ItemKind::kAngle:
      return AngleShape(item, m, grow);
    case ItemKind::kArc:
      return ArcShape(item, m);
    case ItemKind::kCount: {
      Shape s;
      const QPointF at = m.Map(p[0]);
      // The radius is in device pixels, unlike that of a measured circle, so the mark does not
      // grow with the zoom.
      s.path.addEllipse(at, kMarkRadius * grow, kMarkRadius * grow);
      s.label_at = at;
      return s;
    }
    case ItemKind::kRemark: {
      Shape s;
      const QPointF at = m.Map(p[0]);
      AddCross(s.path, at, kMarkRadius * grow);
      s.label_at = at;
      return s;
    }
  }
  // Reached only by a value outside the enum. Having no default case lets compilers warn when a
  // new kind is not handled above.
  return {};
}

void PaintHandles(QPainter& painter, const DeviceMapping& m, const Item& item, double grow) {
  const double half = 3.0 * grow;
  for (const QPointF& p : item.points) {
    const QPointF at = m.Map(p);
    // The dark square is one device pixel larger on each side whatever the growth: 8 by 8 under 6
    // by 6 at grow 1.
    painter.fillRect(QRectF(at.x() - half - 1, at.y() - half - 1, 2 * half + 2, 2 * half + 2),
                     kOutline);
    painter.fillRect(QRectF(at.x() - half, at.y() - half, 2 * half, 2 * half), kSelectedColour);
  }
}

}  // namespace

void PaintLabel(QPainter& painter, QPointF anchor, const QString& text, double grow) {
  if (text.isEmpty())
    return;
  QFont font = painter.font();
  // A font's pixel size must be above zero, hence the lower limit of 1. The size is set before the
  // metrics are taken, since the box is measured from them. The painter keeps this font and the
  // white pen afterwards, so callers that care must save and restore it.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(12.0 * grow))));
  painter.setFont(font);
  const QFontMetricsF metrics(font);
  const double pad = 2.0 * grow;
  const QPointF corner = anchor + QPointF(kLabelGap * grow, kLabelGap * grow);
  const QRectF box(corner,
                   QSizeF(metrics.horizontalAdvance(text) + 2 * pad, metrics.height() + 2 * pad));
  painter.fillRect(box, QColor(0, 0, 0, 170));
  painter.setPen(QColor(255, 255, 255));
  painter.drawText(box.adjusted(pad, pad, -pad, -pad), Qt::AlignLeft | Qt::AlignVCenter, text);
}

void PaintOutlinedText(QPainter& painter, QPointF baseline, const QFont& font, const QString& text,
                       double grow) {
  if (text.isEmpty())
    return;
  QPainterPath glyphs;
  glyphs.addText(baseline, font, text);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  // Half the pen is a little over the diagonal of a pixel, so that the
  // border reaches every pixel touching a glyph, corners included.
  painter.strokePath(glyphs,
                     QPen(kOutline, 3.0 * grow, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // The stroke also covers the inner half of its width within the glyphs; filling last brings the
  // full letter shape back.
  painter.fillPath(glyphs, QColor(255, 255, 255));
  painter.restore();
}

void PaintItem(QPainter& painter, const DeviceMapping& mapping, const Item& item,
               const QString& label, double grow, bool selected) {
  // The builders read the first point without asking.
  if (item.points.empty())
    return;
  const Shape shape = ShapeOf(item, mapping, grow);
  const QColor& colour = selected ? kSelectedColour : kItemColour;
  StrokeTwice(painter, shape.path, colour, grow);
  if (!shape.dashed.isEmpty())
    StrokeTwice(painter, shape.dashed, colour, grow, Qt::DashLine);
  // Handles sit on the stored points, not on the drawn shape: a selected parallel or perpendicular
  // item also shows them on the two ends of the line it refers to. The label comes last and lies
  // over everything.
  if (selected)
    PaintHandles(painter, mapping, item, grow);
  PaintLabel(painter, shape.label_at, label, grow);
}

void PaintPending(QPainter& painter, const DeviceMapping& mapping,
                  const std::vector<QPointF>& points, const std::optional<Item>& preview,
                  const QString& label) {
  // A preview replaces the joined points altogether; they are drawn only while the item cannot be
  // made yet.
  if (preview) {
    const Shape shape = ShapeOf(*preview, mapping, 1.0);
    StrokeTwice(painter, shape.path, kPendingColour, 1.0);
    if (!shape.dashed.isEmpty())
      StrokeTwice(painter, shape.dashed, kPendingColour, 1.0, Qt::DashLine);
    PaintLabel(painter, shape.label_at, label, 1.0);
    return;
  }
  if (points.empty())
    return;
  QPainterPath path(mapping.Map(points.front()));
  for (std::size_t i = 1; i < points.size(); ++i)
    path.lineTo(mapping.Map(points[i]));
  // The crosses must follow the joined line in the path: each one moves the current position, and
  // a later lineTo would start from the arm of a cross.
  for (const QPointF& p : points)
    AddCross(path, mapping.Map(p), kMarkRadius);
  StrokeTwice(painter, path, kPendingColour, 1.0, Qt::DashLine);
}

}  // namespace measure
