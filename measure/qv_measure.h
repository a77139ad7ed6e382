// CQvMeasure: the measurement overlay of one image document. The document's
// first image view creates it with itself as owner; the document keeps and
// deletes it. The view forwards the mouse (in image pixels) while the
// measuring tool is active and has it draw every measurement item (and the
// scale line) over the picture, on screen, when printing, and when the
// overlay is burnt into the image.
//
// Values come from the clicked image pixels in double precision, so they are
// the same at every zoom. The drawing scale turns image pixels into device
// pixels: a point lands on its pixel's centre, (p + 0.5) * scale + offset.
// While "info from zoom" is on (printing, burning in), the painter's origin is
// the image's top-left corner and lines and labels grow by the factor given,
// so they stay legible; while it is off (screen), the size given to
// DrawAllUnit is where the image's top-left corner lies on the device.
//
// The tool choice is one for the whole program (the Measure menu's check
// marks follow it), so it is static; the items, the selection, the precision,
// the keep flag and the active calibration are each object's own. The
// calibrations themselves are the program's one list (CalibrationStore).
#pragma once

#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "measure/calibration.h"
#include "measure/dialog_hooks.h"
#include "measure/measure_item.h"
#include "measure/measure_table.h"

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
  // While a calibration line is drawn: no menu item is checked for it.
  kToolCalibrate = 14,
};

class QVVMEASURE_EXPORT CQvMeasure {
 public:
  static constexpr int kDefaultPrecision = 2;
  static constexpr int kMostPrecision = 6;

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

  // The folder the Measure Table's Save CSV starts in, asked each time (the
  // picture may have been saved elsewhere since); unset or empty, the file
  // dialog starts where it would.
  void SetFileFolder(std::function<QString()> folder) { file_folder_ = std::move(folder); }

  // Shows (non-zero) or hides the scale line.
  void ScaleLine(int show);
  bool IsScaleLineShown() const { return show_scale_line_; }

  // Device pixels per image pixel for the next DrawAllUnit; the two-argument
  // form for a picture stretched unevenly to its window.
  void SetScale(float scale);
  void SetScale(float scale_x, float scale_y);
  float Scale() const { return scale_x_; }
  // Draws every measurement item and the scale line.
  void DrawAllUnit(QPainter* dc, QSize size);
  // On (printing, burning in): the painter's origin is the image's corner and
  // lines and labels grow by factor. Off: screen drawing at the given offset.
  void SetInfoFrmZoom(int on, float factor);
  // Whether DrawAllUnit draws anything: an item or the scale line.
  bool DrawsAnything() const { return show_scale_line_ || !items_.empty(); }

  // Mouse input from the view in image pixels.
  void OnLButtonDown(QPoint point);
  void OnLButtonUp(QPoint point);
  void OnLButtonDblClk(QPoint point);
  void OnMouseMove(QPoint point);

  // Starts the tool or action of a MeasureItemCode for the target: 1 when it
  // started, 0 for codes without a tool or action and for no target.
  static int MenuItemEvent(unsigned code, CQvMeasure* target);
  // The current tool (MeasureToolIndex).
  static unsigned GetCurSelItem();

  // ----- items -----
  const std::vector<measure::Item>& Items() const { return items_; }
  // The index of the selected item, or -1.
  int SelectedItem() const { return selected_; }
  int Precision() const { return precision_; }
  // Clamped to 0..6.
  void SetPrecision(int precision);
  bool KeepsTool() const { return keep_; }
  // The Measure Table's rows in the active calibration and precision.
  std::vector<measure::TableRow> TableRows() const;

  // ----- calibrations -----
  // The calibration names in order; the first is "Pixel".
  std::vector<QString>* GetActiveCalibrateList();
  // Makes the calibration at that position active (ignored past the end) and
  // the one new objects start with.
  void SetActiveCalibrateList(unsigned index);
  unsigned ActiveCalibrationIndex() const;
  measure::Calibration ActiveCalibration() const;
  // Appends a calibration to the program's list; false when the name is blank
  // or taken or units_per_pixel is not a number above 0.
  bool AddCalibration(const QString& name, const QString& unit, double units_per_pixel);

 private:
  // The MeasureItemCode of the current tool, for the whole program.
  static unsigned& CurrentCode();

  // Tools (measure_tools.cpp).
  void StartTool();
  void ClickPoint(QPointF p, bool double_click);
  void FinishPending();
  void AddItem(measure::Item item);
  void ToolDone();
  void PlaceAgainstLine(measure::ItemKind kind, QPointF p);
  void PlaceRemark(QPointF p);
  void SelectAt(QPointF p);
  void DeleteAt(QPointF p);
  int HitTest(QPointF p) const;
  std::optional<measure::Item> PendingItem(const std::vector<QPointF>& points) const;
  void Repaint() const;

  // Actions with dialogs (measure_actions.cpp).
  void Calibrate(double line_pixels);
  void RunCalibrationTable();
  void RunMeasureTable();
  void RunPrecision();

  void DrawScaleLine(QPainter& painter, QPoint origin) const;
  void DrawPending(QPainter& painter, QPointF offset) const;

  QWidget* owner_;
  std::function<QString()> file_folder_;
  bool show_scale_line_ = false;
  float scale_x_ = 1.0f;
  float scale_y_ = 1.0f;
  bool info_from_zoom_ = false;
  float info_factor_ = 1.0f;

  std::vector<measure::Item> items_;
  int selected_ = -1;
  int precision_ = kDefaultPrecision;
  bool keep_ = false;

  // The clicks of the item being drawn, the tool they belong to, the mouse.
  std::vector<QPointF> pending_;
  unsigned pending_code_ = kMeasureSelect;
  std::optional<QPointF> hover_;
  // A Select drag: where the mouse was last.
  std::optional<QPointF> drag_from_;

  std::uint64_t active_id_ = 0;
  std::vector<QString> calibration_names_;
};
