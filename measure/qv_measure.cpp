#include "measure/qv_measure.h"

#include <QCursor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <array>
#include <optional>

namespace {

// Screen pixels the scale line aims at; its real length is the nearest round
// number of units below that.
constexpr double kScaleLineTarget = 120.0;
constexpr int kScaleLineMargin = 12;

unsigned current_tool = kToolSelect;

std::optional<std::array<QCursor, kToolPerpendicular + 1>>& Cursors() {
  static std::optional<std::array<QCursor, kToolPerpendicular + 1>> cursors;
  return cursors;
}

// The tool a MeasureItemCode starts; nothing for the actions (calibration
// dialogs, tables, precision), which open windows of their own.
std::optional<unsigned> ToolOf(unsigned code) {
  switch (code) {
    case kMeasureSelect:
      return kToolSelect;
    case kMeasureLine:
      return kToolLine;
    case kMeasureRectangle:
      return kToolRectangle;
    case kMeasureTwoPointCircle:
    case kMeasureThreePointCircle:
      return kToolCircle;
    case kMeasurePolygon:
      return kToolPolygon;
    case kMeasureAngle:
      return kToolAngle;
    case kMeasureCount:
      return kToolCount;
    case kMeasureRemark:
      return kToolRemark;
    case kMeasureDelete:
      return kToolDelete;
    case kMeasureArc:
      return kToolArc;
    case kMeasureParallelLine:
      return kToolParallel;
    case kMeasureDiameterCircle:
      return kToolDiameterCircle;
    case kMeasureConcentricCircle:
      return kToolConcentricCircle;
    case kMeasurePerpendicular:
      return kToolPerpendicular;
    default:
      return std::nullopt;
  }
}

}  // namespace

void CQvMeasure::CreateCursor() {
  auto& cursors = Cursors();
  if (cursors)
    return;
  cursors.emplace();
  for (unsigned tool = 0; tool < cursors->size(); ++tool) {
    Qt::CursorShape shape = Qt::CrossCursor;
    if (tool == kToolSelect)
      shape = Qt::ArrowCursor;
    else if (tool == kToolRemark)
      shape = Qt::IBeamCursor;
    else if (tool == kToolDelete)
      shape = Qt::PointingHandCursor;
    (*cursors)[tool] = QCursor(shape);
  }
}

QCursor CQvMeasure::ToolCursor(unsigned tool) {
  const auto& cursors = Cursors();
  if (!cursors || tool >= cursors->size())
    return QCursor(Qt::CrossCursor);
  return (*cursors)[tool];
}

CQvMeasure::CQvMeasure(QWidget* owner) : owner_(owner) {
  calibrations_.push_back(measure::PixelCalibration());
  calibration_names_.push_back(calibrations_.front().name);
}

CQvMeasure::~CQvMeasure() = default;

void CQvMeasure::ScaleLine(int show) {
  show_scale_line_ = show != 0;
}

void CQvMeasure::SetScale(float scale) {
  // A zero or negative scale would make every length infinite.
  scale_ = scale > 0.0f ? scale : 1.0f;
}

void CQvMeasure::SetInfoFrmZoom(int on, float factor) {
  info_from_zoom_ = on != 0;
  info_factor_ = factor > 0.0f ? factor : 1.0f;
}

void CQvMeasure::DrawAllUnit(QPainter* dc, QSize size) {
  if (dc == nullptr)
    return;
  const QPoint origin = info_from_zoom_ ? QPoint(0, 0) : QPoint(size.width(), size.height());
  if (show_scale_line_)
    DrawScaleLine(*dc, origin);
}

void CQvMeasure::DrawScaleLine(QPainter& painter, QPoint origin) const {
  const measure::Calibration& calibration = ActiveCalibration();
  const double grow = info_from_zoom_ ? info_factor_ : 1.0;
  const double units_per_device_pixel = calibration.units_per_pixel / scale_;
  const double length = measure::RoundScaleLength(units_per_device_pixel, kScaleLineTarget * grow);
  const double device_length = length / units_per_device_pixel;

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  const double margin = kScaleLineMargin * grow;
  const QPointF left(origin.x() + margin, origin.y() + margin + 14 * grow);
  const QPointF right(left.x() + device_length, left.y());
  const double tick = 5 * grow;
  // A dark outline under a light line reads on bright and dark pictures alike.
  for (const auto& [color, width] :
       {std::pair{QColor(0, 0, 0), 4.0 * grow}, std::pair{QColor(255, 255, 255), 2.0 * grow}}) {
    QPen pen(color, width);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.drawLine(left, right);
    painter.drawLine(left - QPointF(0, tick), left + QPointF(0, tick));
    painter.drawLine(right - QPointF(0, tick), right + QPointF(0, tick));
  }
  QFont font = painter.font();
  font.setPixelSize(static_cast<int>(12 * grow));
  painter.setFont(font);
  painter.setPen(QColor(255, 255, 255));
  const QString label = measure::ScaleLabel(length, calibration.unit);
  painter.drawText(QPointF(left.x(), left.y() - tick - 2 * grow), label);
  painter.restore();
}

void CQvMeasure::OnLButtonDown(QPoint) {}
void CQvMeasure::OnLButtonUp(QPoint) {}
void CQvMeasure::OnLButtonDblClk(QPoint) {}
void CQvMeasure::OnMouseMove(QPoint) {}

int CQvMeasure::MenuItemEvent(unsigned code, CQvMeasure* target) {
  const auto tool = ToolOf(code);
  if (!tool || target == nullptr)
    return 0;
  current_tool = *tool;
  return 1;
}

unsigned CQvMeasure::GetCurSelItem() {
  return current_tool;
}

std::vector<QString>* CQvMeasure::GetActiveCalibrateList() {
  return &calibration_names_;
}

void CQvMeasure::SetActiveCalibrateList(unsigned index) {
  if (index < calibrations_.size())
    active_ = index;
}
