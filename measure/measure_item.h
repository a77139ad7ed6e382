// One measurement on the overlay: what kind it is, the points that made it
// (image pixels), and what it measures. Values are worked out from the points
// in pixels; a calibration turns them into units only for showing.
#pragma once

#include <QPointF>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "measure/calibration.h"
#include "measure/geometry.h"

namespace measure {

enum class ItemKind {
  kLine,              // two ends
  kParallel,          // the point clicked, then the two ends of the line it follows
  kPerpendicular,     // the point clicked, then the two ends of the line it meets
  kRectangle,         // two corners
  kTwoPointCircle,    // centre, a point of the rim
  kThreePointCircle,  // three points of the rim
  kDiameterCircle,    // the two ends of a diameter
  kConcentricCircle,  // centre, then one rim point per circle
  kPolygon,           // the corners, closed
  kAngle,             // one end, the vertex, the other end
  kArc,               // start, a point on the way, end
  kCount,             // the point counted
  kRemark,            // where the text stands
};

// What a value is, and so which unit it is shown in.
enum class Dimension { kLength, kArea, kAngle, kNumber, kText };

struct Value {
  QString quantity;     // "Length", "Area", ...
  double pixels = 0.0;  // pixels, square pixels, degrees or a plain number
  Dimension dimension = Dimension::kLength;
};

struct Item {
  ItemKind kind = ItemKind::kLine;
  std::vector<QPointF> points;
  QString text;    // a remark's text
  int number = 0;  // a count's number, from 1
};

// The name of a kind as the Measure Table shows it.
QVVMEASURE_EXPORT QString KindName(ItemKind kind);

// The circle a circle item draws (the first one of a concentric item).
QVVMEASURE_EXPORT std::optional<Circle> CircleOf(const Item& item);

// What the item measures, in pixels.
QVVMEASURE_EXPORT std::vector<Value> ValuesOf(const Item& item);

// A value in the calibration's unit: lengths times units per pixel, areas
// times its square; angles and numbers as they are.
QVVMEASURE_EXPORT double InUnits(const Value& value, const Calibration& calibration);
// "px", "um²", "°" or nothing.
QVVMEASURE_EXPORT QString UnitOf(Dimension dimension, const Calibration& calibration);
// The number with the precision's decimals and '.' as the decimal point
// (counts always whole); a remark's text as it is.
QVVMEASURE_EXPORT QString FormatValue(const Item& item, const Value& value,
                                      const Calibration& calibration, int precision);
// The label drawn beside the item: "value unit" for each value.
QVVMEASURE_EXPORT QString ItemLabel(const Item& item, const Calibration& calibration,
                                    int precision);

// A parallel item's line: the followed line moved through the clicked point.
QVVMEASURE_EXPORT std::pair<QPointF, QPointF> ParallelEnds(const Item& item);

// How far p lies from what the item draws, in image pixels.
QVVMEASURE_EXPORT double HitDistance(const Item& item, QPointF p);

}  // namespace measure
