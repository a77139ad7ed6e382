// The rulers of an image document's frame: a horizontal one along the top and
// a vertical one down the left side, showing the image's pixel coordinates at
// the view's zoom and scroll position, with a one-pixel marker (an inverted
// column or row) that follows the mouse. The view reports to them through the
// child frame; each ruler keeps what it was told and draws from it (the tick
// and label positions come from ruler_geometry.h). Clicks on a ruler do
// nothing. User-interface thread only.
#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QWidget>

#include "app/ruler_geometry.h"
#include "platform/wintypes.h"

// Bar styles of the rulers (the frame's alignment and border flags).
constexpr DWORD CBRS_HIDE_INPLACE = 0x0008;
constexpr DWORD CBRS_BORDER_RIGHT = 0x0400;
constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800;
constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
constexpr DWORD CBRS_ALIGN_TOP = 0x2000;

class CRulerBar : public QWidget {
 public:
  ~CRulerBar() override;

  // Makes the ruler a visible child of the parent with the bar style and the
  // control id; false without a parent.
  virtual BOOL Create(QWidget* parent, DWORD style, UINT id);
  void SetPartner(CRulerBar* partner) { partner_ = partner; }
  // Repaints when the ruler exists.
  void SetBackColor(COLORREF color);

  // The view's report. Part 3 (a mouse move) only moves the marker to the
  // mouse; any other part takes the new positions and repaints the ruler.
  void Update(int part, int scroll_x, int scroll_y, int mouse_x, int mouse_y, int image_left,
              int image_top, int image_right, int image_bottom, float zoom);

  // The ruler's fixed size: its thickness plus its borders across, and the
  // length the layout gives along.
  virtual QSize CalcFixedLayout(BOOL stretch, BOOL horizontal) const = 0;

  DWORD BarStyle() const { return style_; }
  COLORREF BackColor() const { return back_color_; }
  const app::RulerReport& Report() const { return report_; }
  // Where the marker was last inverted; -1 before the first mouse report.
  int Marker() const { return marker_; }

 protected:
  CRulerBar();

  // The ruler's own picture: background, border line, ticks and labels.
  virtual void DoPaint(QPainter& painter) = 0;
  // The marker's place for a mouse position in the view.
  virtual int MarkerFor(int mouse_x, int mouse_y) const = 0;
  // The column or row the marker inverts.
  virtual QRect MarkerRect(int marker) const = 0;

  // The pen's colour (ticks and border line) and the labels' colour.
  QColor PenColor() const;
  QColor TextColor() const;
  QColor Background() const;
  const QFont& RulerFont() const { return font_; }
  int PartnerWidth() const;

  QSize sizeHint() const override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void MoveMarker(int mouse_x, int mouse_y);

  QPointer<CRulerBar> partner_;
  QFont font_;
  DWORD style_ = 0;
  COLORREF back_color_;
  app::RulerReport report_;
  int marker_ = -1;
};

class CHRulerBar : public CRulerBar {
 public:
  CHRulerBar();
  QSize CalcFixedLayout(BOOL stretch, BOOL horizontal) const override;

 protected:
  void DoPaint(QPainter& painter) override;
  int MarkerFor(int mouse_x, int mouse_y) const override;
  QRect MarkerRect(int marker) const override;
};

class CVRulerBar : public CRulerBar {
 public:
  CVRulerBar();
  QSize CalcFixedLayout(BOOL stretch, BOOL horizontal) const override;

 protected:
  void DoPaint(QPainter& painter) override;
  int MarkerFor(int mouse_x, int mouse_y) const override;
  QRect MarkerRect(int marker) const override;
};
