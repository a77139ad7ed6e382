// CQvMeasure: the measurement overlay of one image document. The document's
// first image view creates it with itself as owner; the document keeps and
// deletes it. The view forwards the mouse while the measuring tool is active
// and has it draw every measurement item (and the scale line) over the picture,
// on screen, when printing, and when the overlay is burnt into the image.
//
// Coordinates are image pixels counted from the top-left corner. The drawing
// scale turns them into device pixels. While "info from zoom" is on (printing,
// burning in), the painter's origin is the image's top-left corner and lines
// and labels grow by the factor given, so they stay legible on paper; while it
// is off (screen), the size given to DrawAllUnit is where the image's top-left
// corner lies on the device.
//
// The tool choice is one for the whole program (the Measure menu's check
// marks follow it), so it is static.
#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <vector>

#include "measure/calibration.h"

class QCursor;
class QPainter;
class QWidget;

// The measurement items and actions that MenuItemEvent starts.
enum MeasureItemCode : unsigned {
  kMeasureCalibrate = 0,
  kMeasureCalibrateTable = 1,
  kMeasureLine = 2,
  kMeasureRectangle = 3,
  kMeasureTwoPointCircle = 4,
  kMeasureThreePointCircle = 5,
  kMeasurePolygon = 6,
  kMeasureAngle = 7,
  kMeasureCount = 8,
  kMeasureRemark = 9,
  kMeasureSelect = 10,
  kMeasureTable = 13,
  kMeasureKeepCurrent = 14,
  kMeasureDelete = 15,
  kMeasureArc = 18,
  kMeasurePrecision = 19,
  kMeasureParallelLine = 20,
  kMeasureDiameterCircle = 21,
  kMeasureConcentricCircle = 22,
  kMeasurePerpendicular = 23,
};

// The current tool as GetCurSelItem reports it.
enum MeasureToolIndex : unsigned {
  kToolSelect = 0,
  kToolLine = 1,
  kToolRectangle = 2,
  kToolCircle = 3,
  kToolPolygon = 4,
  kToolAngle = 5,
  kToolCount = 6,
  kToolRemark = 7,
  kToolDelete = 8,
  kToolArc = 9,
  kToolParallel = 10,
  kToolDiameterCircle = 11,
  kToolConcentricCircle = 12,
  kToolPerpendicular = 13,
};

class QVVMEASURE_EXPORT CQvMeasure {
 public:
  // Makes the tools' mouse cursors; once at start-up, after the application
  // object exists and before any measurement object.
  static void CreateCursor();
  // The cursor of a tool index; the cross when CreateCursor has not run.
  static QCursor ToolCursor(unsigned tool);

  explicit CQvMeasure(QWidget* owner);
  virtual ~CQvMeasure();
  CQvMeasure(const CQvMeasure&) = delete;
  CQvMeasure& operator=(const CQvMeasure&) = delete;

  QWidget* Owner() const { return owner_; }

  // Shows (non-zero) or hides the scale line.
  void ScaleLine(int show);
  bool IsScaleLineShown() const { return show_scale_line_; }

  // Device pixels per image pixel for the next DrawAllUnit.
  void SetScale(float scale);
  float Scale() const { return scale_; }
  // Draws every measurement item and the scale line.
  void DrawAllUnit(QPainter* dc, QSize size);
  // On (printing, burning in): the painter's origin is the image's corner and
  // lines and labels grow by factor. Off: screen drawing at the given offset.
  void SetInfoFrmZoom(int on, float factor);

  // Mouse input from the view in image pixels.
  void OnLButtonDown(QPoint point);
  void OnLButtonUp(QPoint point);
  void OnLButtonDblClk(QPoint point);
  void OnMouseMove(QPoint point);

  // Starts the tool or action of a MeasureItemCode for the target; non-zero
  // when it started.
  static int MenuItemEvent(unsigned code, CQvMeasure* target);
  // The current tool (MeasureToolIndex).
  static unsigned GetCurSelItem();

  // The calibration names in order; the first is "Pixel".
  std::vector<QString>* GetActiveCalibrateList();
  // Makes the calibration at that position active (ignored past the end).
  void SetActiveCalibrateList(unsigned index);
  unsigned ActiveCalibrationIndex() const { return active_; }
  const measure::Calibration& ActiveCalibration() const { return calibrations_[active_]; }

 private:
  void DrawScaleLine(QPainter& painter, QPoint origin) const;

  QWidget* owner_;
  bool show_scale_line_ = false;
  float scale_ = 1.0f;
  bool info_from_zoom_ = false;
  float info_factor_ = 1.0f;
  std::vector<measure::Calibration> calibrations_;
  std::vector<QString> calibration_names_;
  unsigned active_ = 0;
};
