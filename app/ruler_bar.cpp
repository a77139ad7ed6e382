#include "app/ruler_bar.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include "ui/controls/dialog_controls.h"
#include "ui/controls/sys_colors.h"

namespace {

// The part of a report that is a mouse move.
constexpr int kMousePart = 3;
// What the bar's borders add to its thickness: the insets on both sides and
// the edge on its border side.
constexpr int kBorderInsets = 2 + 2 + 2;
// The marker leaves the ruler's first two pixels across alone.
constexpr int kMarkerInset = 2;

}  // namespace

CRulerBar::CRulerBar() : back_color_(ui::ToColorRef(ui::SysColor(palette(), ui::COLOR_BTNFACE))) {
  font_ = QApplication::font();
  font_.setPixelSize(app::kRulerFontPixels);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::ArrowCursor);
}

CRulerBar::~CRulerBar() = default;

BOOL CRulerBar::Create(QWidget* parent, DWORD style, UINT id) {
  if (parent == nullptr)
    return FALSE;
  style_ = style;
  setParent(parent);
  ui::SetDlgCtrlID(*this, static_cast<int>(id));
  const QSize size = CalcFixedLayout(TRUE, (style & CBRS_ALIGN_TOP) != 0);
  if ((style & CBRS_ALIGN_TOP) != 0)
    setFixedHeight(size.height());
  else
    setFixedWidth(size.width());
  show();
  return TRUE;
}

void CRulerBar::SetBackColor(COLORREF color) {
  back_color_ = color;
  update();
}

void CRulerBar::Update(int part, int scroll_x, int scroll_y, int mouse_x, int mouse_y,
                       int image_left, int image_top, int image_right, int image_bottom,
                       float zoom) {
  report_ = {scroll_x, scroll_y, image_left, image_top, image_right, image_bottom, zoom};
  if (part == kMousePart) {
    MoveMarker(mouse_x, mouse_y);
    return;
  }
  update();
}

void CRulerBar::MoveMarker(int mouse_x, int mouse_y) {
  // The old column goes back to what it was, the new one is inverted; nothing
  // else of the ruler is drawn again.
  const int old_marker = marker_;
  marker_ = MarkerFor(mouse_x, mouse_y);
  if (marker_ == old_marker)
    return;
  update(MarkerRect(old_marker));
  update(MarkerRect(marker_));
}

QColor CRulerBar::PenColor() const {
  return ui::SysColor(palette(), ui::COLOR_WINDOWFRAME);
}

QColor CRulerBar::TextColor() const {
  return ui::SysColor(palette(), ui::COLOR_WINDOWTEXT);
}

QColor CRulerBar::Background() const {
  return ui::ToQColor(back_color_);
}

int CRulerBar::PartnerWidth() const {
  return partner_ ? partner_->width() : 0;
}

QSize CRulerBar::sizeHint() const {
  return CalcFixedLayout(TRUE, (style_ & CBRS_ALIGN_TOP) != 0);
}

void CRulerBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  DoPaint(painter);
  if (!app::IsUsableRulerZoom(report_.zoom))
    return;
  // The marker is the inverse of what lies under it (white minus each
  // colour, which keeps an opaque picture opaque).
  painter.setCompositionMode(QPainter::CompositionMode_Difference);
  painter.fillRect(MarkerRect(marker_), Qt::white);
}

CHRulerBar::CHRulerBar() = default;

QSize CHRulerBar::CalcFixedLayout(BOOL, BOOL) const {
  return QSize(width(), app::kRulerThickness + kBorderInsets);
}

void CHRulerBar::DoPaint(QPainter& painter) {
  const int w = width();
  const int h = height();
  const QColor pen = PenColor();
  painter.fillRect(rect(), Background());
  // Up the left side, along the top, down the right side.
  painter.fillRect(QRect(1, 1, 1, h - 1), pen);
  painter.fillRect(QRect(1, 1, w - 4, 1), pen);
  painter.fillRect(QRect(w - 3, 1, 1, h - 2), pen);
  if (!app::IsUsableRulerZoom(Report().zoom))
    return;

  const app::RulerMarks marks = app::HorizontalRulerMarks(Report(), PartnerWidth(), w);
  for (const int x : marks.small_ticks) {
    painter.fillRect(QRect(x, app::kHorizontalSmallTickTop, 1,
                           app::kHorizontalTickBottom - app::kHorizontalSmallTickTop),
                     pen);
  }
  for (const int x : marks.large_ticks) {
    painter.fillRect(QRect(x, app::kHorizontalLargeTickTop, 1,
                           app::kHorizontalTickBottom - app::kHorizontalLargeTickTop),
                     pen);
  }
  painter.setFont(RulerFont());
  painter.setPen(TextColor());
  const int baseline = app::kHorizontalLabelTop + QFontMetrics(RulerFont()).ascent();
  for (const auto& label : marks.labels)
    painter.drawText(QPoint(label.position, baseline), label.text);
}

int CHRulerBar::MarkerFor(int mouse_x, int) const {
  return app::HorizontalMarkerColumn(mouse_x, PartnerWidth());
}

QRect CHRulerBar::MarkerRect(int marker) const {
  return QRect(marker, kMarkerInset, 1, height() - kMarkerInset);
}

CVRulerBar::CVRulerBar() = default;

QSize CVRulerBar::CalcFixedLayout(BOOL, BOOL) const {
  return QSize(app::kRulerThickness + kBorderInsets, height());
}

void CVRulerBar::DoPaint(QPainter& painter) {
  const int w = width();
  const int h = height();
  const QColor pen = PenColor();
  painter.fillRect(rect(), Background());
  // Along the bottom from the right, then up the left side.
  painter.fillRect(QRect(2, h - 3, w - 2, 1), pen);
  painter.fillRect(QRect(1, 0, 1, h - 2), pen);
  if (!app::IsUsableRulerZoom(Report().zoom))
    return;

  const app::RulerMarks marks = app::VerticalRulerMarks(Report(), h);
  for (const int y : marks.small_ticks) {
    painter.fillRect(QRect(app::kVerticalSmallTickLeft, y,
                           app::kVerticalTickRight - app::kVerticalSmallTickLeft, 1),
                     pen);
  }
  for (const int y : marks.large_ticks) {
    painter.fillRect(QRect(app::kVerticalLargeTickLeft, y,
                           app::kVerticalTickRight - app::kVerticalLargeTickLeft, 1),
                     pen);
  }
  // The labels read upwards from where they start, their tops to the left.
  painter.setFont(RulerFont());
  painter.setPen(TextColor());
  const int ascent = QFontMetrics(RulerFont()).ascent();
  for (const auto& label : marks.labels) {
    painter.save();
    painter.translate(app::kVerticalLabelLeft, label.position);
    painter.rotate(-90);
    painter.drawText(QPoint(0, ascent), label.text);
    painter.restore();
  }
}

int CVRulerBar::MarkerFor(int, int mouse_y) const {
  return app::VerticalMarkerRow(mouse_y);
}

QRect CVRulerBar::MarkerRect(int marker) const {
  return QRect(kMarkerInset, marker, width() - kMarkerInset, 1);
}
