/*
 * Keeps the state of one measuring overlay and paints it. The current tool is a single code shared
 * by all objects, set through MenuItemEvent, while items, pending clicks, scale and precision
 * belong to each object. Each object therefore remembers in pending_code_ which tool its clicks
 * were made for. The calibration is held by id and looked up in the program's store whenever it is
 * needed. DrawAllUnit draws the items, then the unfinished one, then the scale line, either for
 * the screen or, with the zoom flag on, for output.
 */
#include "measure/qv_measure.h"

#include <QCursor>
#include <QFont>
#include <QPainter>
#include <QPen>
#include <QWidget>
#include <algorithm>
#include <array>

#include "measure/calibration_store.h"
#include "measure/overlay_painter.h"

namespace {

// Screen pixels the scale line aims at; its real length is the nearest round
// number of units below that.
constexpr double kScaleLineTarget = 120.0;
constexpr int kScaleLineMargin = 12;

// Starts empty because a QCursor may only be made once the Qt application object exists;
// CreateCursor fills it, and later calls find it filled. Tool numbers are the indices.
std::optional<std::array<QCursor, kToolCalibrate + 1>>& Cursors() {
  static std::optional<std::array<QCursor, kToolCalibrate + 1>> cursors;
  return cursors;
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
  // Before CreateCursor has run, or for a number beyond the table, the cross stands in.
  if (!cursors || tool >= cursors->size())
    return QCursor(Qt::CrossCursor);
  return (*cursors)[tool];
}

CQvMeasure::CQvMeasure(QWidget* owner) : owner_(owner) {
  auto& store = measure::ProgramCalibrations();
  // A new object begins with the calibration last chosen in the program. It keeps the id, since an
  // index could point at another entry after the list changes.
  active_id_ = store.At(store.LastChosen()).id;
}

CQvMeasure::~CQvMeasure() = default;

void CQvMeasure::ScaleLine(int show) {
  show_scale_line_ = show != 0;
}

void CQvMeasure::SetScale(float scale) {
  SetScale(scale, scale);
}

// Each axis is checked by itself, and a NaN fails the comparison too and becomes 1. HitTest and
// DrawScaleLine divide by these values, so they must stay above zero.
void CQvMeasure::SetScale(float scale_x, float scale_y) {
  // A zero or negative scale would make every length infinite.
  scale_x_ = scale_x > 0.0f ? scale_x : 1.0f;
  scale_y_ = scale_y > 0.0f ? scale_y : 1.0f;
}

void CQvMeasure::SetInfoFrmZoom(int on, float factor) {
  info_from_zoom_ = on != 0;
  info_factor_ = factor > 0.0f ? factor : 1.0f;
}

void CQvMeasure::DrawAllUnit(QPainter* dc, QSize size) {
  if (dc == nullptr)
    return;
  // On the screen, size is not an extent: its width and height are the offset of the picture on
  // the device. With scale 2 and size (10, 20), image point (0, 0) lands on (11, 21). With the
  // zoom flag on, size is ignored and the picture starts at the origin.
  const QPoint origin = info_from_zoom_ ? QPoint(0, 0) : QPoint(size.width(), size.height());
  const double grow = info_from_zoom_ ? info_factor_ : 1.0;
  const measure::DeviceMapping mapping{scale_x_, scale_y_, QPointF(origin)};
  const measure::Calibration calibration = ActiveCalibration();
  // PaintLabel leaves its font and pen set on the painter, so the caller's state is put back after
  // the items.
  dc->save();
  dc->setRenderHint(QPainter::Antialiasing, true);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    // The selection is the user's working state, never part of a print or a
    // saved picture.
    const bool selected = !info_from_zoom_ && static_cast<int>(i) == selected_;
    measure::PaintItem(*dc, mapping, items_[i],
                       measure::ItemLabel(items_[i], calibration, precision_), grow, selected);
  }
  if (!info_from_zoom_)
    DrawPending(*dc, QPointF(origin));
  dc->restore();
  // Does not depend on the zoom flag, so the scale line appears in output as well.
  if (show_scale_line_)
    DrawScaleLine(*dc, origin);
}

void CQvMeasure::DrawPending(QPainter& painter, QPointF offset) const {
  // Another object may have switched the shared tool. The old clicks are then hidden here, and
  // ClickPoint drops them on the next click.
  if (pending_.empty() || pending_code_ != CurrentCode())
    return;
  std::vector<QPointF> points = pending_;
  // The mouse position stands for the next click, in a copy only. Two clicks of a three point
  // circle plus the mouse already give a circle to preview.
  if (hover_)
    points.push_back(*hover_);
  const auto preview = PendingItem(points);
  const QString label =
      preview ? measure::ItemLabel(*preview, ActiveCalibration(), precision_) : QString();
  measure::PaintPending(painter, {scale_x_, scale_y_, offset}, points, preview, label);
}

void CQvMeasure::DrawScaleLine(QPainter& painter, QPoint origin) const {
  const measure::Calibration calibration = ActiveCalibration();
  const double grow = info_from_zoom_ ? info_factor_ : 1.0;
  // Only the horizontal scale counts, as the line is horizontal. At 0.5 um per image pixel and
  // scale 2, a device pixel is 0.25 um and the target of 120 pixels spans 30 um; a rounded length
  // of 20 um would be drawn 80 pixels long.
  const double units_per_device_pixel = calibration.units_per_pixel / scale_x_;
  const double length = measure::RoundScaleLength(units_per_device_pixel, kScaleLineTarget * grow);
  const double device_length = length / units_per_device_pixel;

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  const double margin = kScaleLineMargin * grow;
  // The extra 14 leaves room for the text above the line. At grow 1 the line lies 26 pixels below
  // the origin, its ticks reach up to 21 and the text's baseline is at 19.
  const QPointF left(origin.x() + margin, origin.y() + margin + 14 * grow);
  const QPointF right(left.x() + device_length, left.y());
  const double tick = 5 * grow;
  // A dark outline under a light line reads on bright and dark pictures alike.
  for (const auto& [color, width] :
       {std::pair{QColor(0, 0, 0), 4.0 * grow}, std::pair{QColor(255, 255, 255), 2.0 * grow}}) {
    QPen pen(color, width);
    // QPen's default square cap would lengthen the line by half the pen's width at each end, and
    // its length is what the label states.
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.drawLine(left, right);
    painter.drawLine(left - QPointF(0, tick), left + QPointF(0, tick));
    painter.drawLine(right - QPointF(0, tick), right + QPointF(0, tick));
  }
  QFont font = painter.font();
  font.setPixelSize(static_cast<int>(12 * grow));
  font.setBold(true);
  measure::PaintOutlinedText(painter, QPointF(left.x(), left.y() - tick - 2 * grow), font,
                             measure::ScaleLabel(length, calibration.unit), grow);
  painter.restore();
}

// Returns 1 when the code was handled, and 0 for a null target or a code that is not listed here.
int CQvMeasure::MenuItemEvent(unsigned code, CQvMeasure* target) {
  if (target == nullptr)
    return 0;
  switch (code) {
    case kMeasureCalibrateTable:
      target->RunCalibrationTable();
      return 1;
    case kMeasureTable:
      target->RunMeasureTable();
      return 1;
    case kMeasurePrecision:
      target->RunPrecision();
      return 1;
    case kMeasureKeepCurrent:
      // Read by ToolDone: while set, a finished item leaves its tool active, except for
      // calibrating.
      target->keep_ = !target->keep_;
      return 1;
    case kMeasureCalibrate:
    case kMeasureLine:
    case kMeasureRectangle:
    case kMeasureTwoPointCircle:
    case kMeasureThreePointCircle:
    case kMeasurePolygon:
    case kMeasureAngle:
    case kMeasureCount:
    case kMeasureRemark:
    case kMeasureSelect:
    case kMeasureDelete:
    case kMeasureArc:
    case kMeasureParallelLine:
    case kMeasureDiameterCircle:
    case kMeasureConcentricCircle:
    case kMeasurePerpendicular:
      // The code must be set before StartTool, which copies it into pending_code_ and chooses the
      // cursor from it.
      CurrentCode() = code;
      target->StartTool();
      return 1;
    default:
      return 0;
  }
}

// Returns a reference so that callers can assign through it; a change takes effect for every
// object at once.
unsigned& CQvMeasure::CurrentCode() {
  static unsigned code = kMeasureSelect;
  return code;
}

// Turns the menu code into the tool number that ToolCursor takes. The two and three point circles
// share one number, and a code without a case counts as Select.
unsigned CQvMeasure::GetCurSelItem() {
  switch (CurrentCode()) {
    case kMeasureCalibrate:
      return kToolCalibrate;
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
      return kToolSelect;
  }
}

void CQvMeasure::SetPrecision(int precision) {
  precision_ = std::clamp(precision, 0, kMostPrecision);
  Repaint();
}

std::vector<measure::TableRow> CQvMeasure::TableRows() const {
  return measure::TableRows(items_, ActiveCalibration(), precision_);
}

// The list belongs to this object and is rebuilt on each call, so the pointer must not be deleted
// or used after the object is gone.
std::vector<QString>* CQvMeasure::GetActiveCalibrateList() {
  calibration_names_.clear();
  for (const auto& calibration : measure::ProgramCalibrations().List())
    calibration_names_.push_back(calibration.name);
  return &calibration_names_;
}

void CQvMeasure::SetActiveCalibrateList(unsigned index) {
  auto& store = measure::ProgramCalibrations();
  // An index past the end changes nothing. A valid one also becomes the starting choice of objects
  // made later, while existing ones keep their own.
  if (index >= store.Size())
    return;
  active_id_ = store.At(index).id;
  store.SetLastChosen(index);
  Repaint();
}

unsigned CQvMeasure::ActiveCalibrationIndex() const {
  // A calibration deleted meanwhile leaves the object on "Pixel".
  return static_cast<unsigned>(measure::ProgramCalibrations().IndexOf(active_id_).value_or(0));
}

measure::Calibration CQvMeasure::ActiveCalibration() const {
  return measure::ProgramCalibrations().At(ActiveCalibrationIndex());
}

// Only adds to the program's store and reports whether that worked; the active calibration stays
// as it is.
bool CQvMeasure::AddCalibration(const QString& name, const QString& unit, double units_per_pixel) {
  return measure::ProgramCalibrations().Add(name, unit, units_per_pixel).has_value();
}

void CQvMeasure::Repaint() const {
  if (owner_ != nullptr)
    owner_->update();
}
