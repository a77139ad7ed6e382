// Draws measurement items over a picture. An image pixel p lands on the
// device at (p + 0.5) * scale + offset, so a point marks the centre of its
// pixel at every zoom; lines and labels keep their size on the device and
// grow only by the factor given (printing, burning in).
#pragma once

#include <QFont>
#include <QPointF>
#include <QString>
#include <QTransform>
#include <optional>
#include <vector>

#include "measure/measure_item.h"

class QPainter;

namespace measure {

struct DeviceMapping {
  double scale_x = 1.0;
  double scale_y = 1.0;
  QPointF offset;

  QPointF Map(QPointF p) const {
    return {(p.x() + 0.5) * scale_x + offset.x(), (p.y() + 0.5) * scale_y + offset.y()};
  }
  QTransform Transform() const {
    return {scale_x, 0.0, 0.0, scale_y, 0.5 * scale_x + offset.x(), 0.5 * scale_y + offset.y()};
  }
};

// One finished item with its label; the selected one is drawn in another
// colour with handles on its points.
void PaintItem(QPainter& painter, const DeviceMapping& mapping, const Item& item,
               const QString& label, double grow, bool selected);

// An item being drawn: its points so far joined up to the mouse, or the item
// it would make (with its label) when that already has the points it needs.
void PaintPending(QPainter& painter, const DeviceMapping& mapping,
                  const std::vector<QPointF>& points, const std::optional<Item>& preview,
                  const QString& label);

// A label with its dark box, its top-left corner at the anchor.
void PaintLabel(QPainter& painter, QPointF anchor, const QString& text, double grow);

// White text with a dark outline around each glyph (about a pixel wide,
// grown by the factor), like the lines, so that it reads on bright and dark
// pictures alike; the baseline starts at the point. Drawn without
// antialiasing: burnt into a picture it adds only the two colours.
void PaintOutlinedText(QPainter& painter, QPointF baseline, const QFont& font, const QString& text,
                       double grow);

}  // namespace measure
