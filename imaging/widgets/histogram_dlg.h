// CHistogramDlg: the main frame's modeless histogram window. It draws the
// level counts of the active image document (red, green, blue and grey, 256
// levels each) over a dotted grid, in a linear or a logarithmic scale. Four
// flat toggles choose the curves and the check box "log" the scale.
//
// The counts belong to the document; the active view refreshes them when the
// picture changes while this window shows. The window counts them itself only
// when it paints and finds them empty, and then only when the document is not
// busy: otherwise it draws the grid, the axes and the curves it has, and the
// views refresh it after the worker's end.
#pragma once

#include <QDialog>
#include <array>
#include <memory>

#include "platform/wintypes.h"

class QCheckBox;
class CQvViewDoc;

namespace ui {
class CHoverIconButton;
}

class CHistogramDlg : public QDialog {
 public:
  static constexpr int kLogCheckId = 1006;
  // 186 x 115 dialog units.
  static constexpr int kClientWidth = 279;
  static constexpr int kClientHeight = 187;
  enum Curve { kRed, kGreen, kBlue, kGrey };

  // The main frame is the parent; the window reads its active document.
  explicit CHistogramDlg(QWidget* parent);
  // The main frame deletes the window when it closes.
  ~CHistogramDlg() override;

  // The toggles once, then true.
  BOOL OnInitDialog();
  // The four toggles and the show flags, "log" ticked; once.
  void CreateButtons();
  // Every command of the window (a toggle, "log") re-reads all five states
  // and repaints.
  BOOL OnCommand();

  bool Showing(Curve curve) const { return show_[curve]; }
  bool LogScale() const { return log_scale_; }
  ui::CHoverIconButton* Toggle(Curve curve) const { return buttons_[curve]; }
  QCheckBox* LogCheck() const { return log_check_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void OnPaint(QPainter& painter);
  void PaintGrid(QPainter& painter, int bottom) const;
  void PaintAxes(QPainter& painter, int bottom) const;
  void PaintCurves(QPainter& painter, const CQvViewDoc& document) const;
  // The active document of the main frame's active child frame; null when
  // there is none or it is not an image document.
  CQvViewDoc* ActiveDocument() const;

  std::array<ui::CHoverIconButton*, 4> buttons_{};
  std::array<bool, 4> show_{};
  bool log_scale_ = false;
  bool buttons_created_ = false;
  QCheckBox* log_check_ = nullptr;
};

namespace imaging {

// The maker the program puts into its windows (ProgramWindows::make_histogram).
std::unique_ptr<QWidget> MakeHistogramWindow(QWidget* owner);

}  // namespace imaging
