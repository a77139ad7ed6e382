/*
 * Paints the level counts of the active document as curves and lets five controls choose what is
 * drawn. A click on a control ends in OnCommand, which copies the states into show_ and log_scale_
 * and asks for a repaint; painting reads only these copies. The document is looked up afresh in
 * each paint, so no pointer to it outlives a closed tab. If its counts are still empty, one paint
 * fills them and asks for another, which draws the curves. The tables, buttons_ and show_ share
 * one index order: red, green, blue, grey.
 */
#include "imaging/widgets/histogram_dlg.h"

#include <QCheckBox>
#include <QPainter>
#include <QPolygon>

#include "imaging/core/histogram_chart.h"
#include "imaging/core/image_histogram.h"
#include "imaging/widgets/qvview_doc.h"
#include "ui/controls/control_messages.h"
#include "ui/controls/dialog_controls.h"
#include "ui/controls/hover_icon_button.h"
#include "ui/controls/sys_colors.h"
#include "ui/framework/child_frame.h"
#include "ui/framework/mdi_frame_window.h"
#include "ui/framework/view.h"

namespace {

namespace chart = imaging::histogram_chart;

// One row per curve; the row's position is also its index in buttons_ and show_.
struct ToggleLayout {
  QRect rect;
  const char* caption;
  UINT icon;
  QColor colour;
};

// Left, top, width, height in client pixels: wide enough for the swatch and
// "gray" beside it, in the room left of "log".
const std::array<ToggleLayout, 4> kToggles{{
    {QRect(10, 8, 52, 27), "R", 158, QColor(222, 0, 0)},
    {QRect(63, 8, 52, 27), "G", 159, QColor(0, 222, 0)},
    {QRect(116, 8, 52, 27), "B", 160, QColor(0, 0, 222)},
    {QRect(169, 8, 52, 27), "gray", 157, QColor(64, 64, 64)},
}};
// The toggles' edge: narrow, so the caption has the room beside the swatch.
constexpr short kToggleMargin = 2;

// BS_FLAT | BS_PUSHLIKE | BS_AUTOCHECKBOX.
constexpr UINT kToggleStyle = 0x9003;
constexpr int kIconLeft = 0x100;
// "log" at (149, 7), 30 x 15 dialog units.
const QRect kLogRect(223, 11, 45, 24);

// A line of every other pixel from `from` up to `to`, starting on `from`.
void DottedLine(QPolygon& dots, chart::Point from, chart::Point to) {
  // Each step is -1, 0 or 1 per axis, so the line must be horizontal, vertical or exactly
  // diagonal, or the walk would miss its end. From (0, 0) to (5, 0) it puts dots at x = 0, 2 and
  // 4; the end point itself is left out.
  const int dx = (to.x > from.x) - (to.x < from.x);
  const int dy = (to.y > from.y) - (to.y < from.y);
  bool on = true;
  for (chart::Point p = from; p != to; p = {p.x + dx, p.y + dy}, on = !on) {
    if (on)
      dots << QPoint(p.x, p.y);
  }
}

}  // namespace

CHistogramDlg::CHistogramDlg(QWidget* parent) : QDialog(parent, Qt::Tool) {
  setWindowTitle(QString());
  setFixedSize(kClientWidth, kClientHeight);
  log_check_ = new QCheckBox(QStringLiteral("log"), this);
  log_check_->setGeometry(kLogRect);
  ui::SetDlgCtrlID(*log_check_, kLogCheckId);
  connect(log_check_, &QCheckBox::clicked, this, [this] { OnCommand(); });
  // This comes after the check box is made, because CreateButtons reads log_check_ to set the
  // starting scale.
  OnInitDialog();
}

CHistogramDlg::~CHistogramDlg() = default;

BOOL CHistogramDlg::OnInitDialog() {
  CreateButtons();
  return TRUE;
}

void CHistogramDlg::CreateButtons() {
  // A second run would lay new buttons over the old ones and lose the pointers to those.
  if (buttons_created_)
    return;
  for (std::size_t i = 0; i < kToggles.size(); ++i) {
    const ToggleLayout& toggle = kToggles[i];
    auto* button = new ui::CHoverIconButton(this);
    button->setGeometry(toggle.rect);
    button->setFocusPolicy(Qt::TabFocus);
    button->SetButtonStyle(kToggleStyle, FALSE);
    button->setText(QString::fromLatin1(toggle.caption));
    button->EnableCornerMarks(FALSE);
    button->SetMargin(kToggleMargin);
    button->SetIcons(toggle.icon, kIconLeft, 0, 0);
    button->SetCheck(ui::BST_CHECKED);
    button->setEnabled(true);
    connect(button, &QPushButton::clicked, this, [this] { OnCommand(); });
    buttons_[i] = button;
    show_[i] = true;
  }
  // Set directly, because setChecked does not emit clicked and so OnCommand does not run here.
  log_scale_ = log_check_ != nullptr;
  if (log_check_ != nullptr)
    log_check_->setChecked(true);
  buttons_created_ = true;
}

BOOL CHistogramDlg::OnCommand() {
  for (std::size_t i = 0; i < buttons_.size(); ++i)
    show_[i] = buttons_[i] != nullptr && buttons_[i]->GetCheck() == ui::BST_CHECKED;
  log_scale_ = log_check_ != nullptr && log_check_->isChecked();
  update();
  return TRUE;
}

CQvViewDoc* CHistogramDlg::ActiveDocument() const {
  auto* frame = dynamic_cast<ui::MdiFrameWindow*>(parentWidget());
  ui::ChildFrame* child = frame != nullptr ? frame->MDIGetActive() : nullptr;
  return child != nullptr ? dynamic_cast<CQvViewDoc*>(child->GetActiveDocument()) : nullptr;
}

void CHistogramDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  OnPaint(painter);
}

void CHistogramDlg::OnPaint(QPainter& painter) {
  const int bottom = height();
  PaintGrid(painter, bottom);
  PaintAxes(painter, bottom);
  CQvViewDoc* doc = ActiveDocument();
  CxImage* image = doc != nullptr ? doc->GetImage() : nullptr;
  if (image == nullptr)
    return;
  // A largest count of zero is taken to mean that the counts have not been made.
  if (doc->histogram.largest == 0) {
    // Counted now, drawn in the next paint; never while the worker has the
    // picture.
    const imaging::HistogramFill fill =
        imaging::ComputeHistogramWhenIdle([doc] { return doc->IsBusy(); }, image, doc->histogram);
    // The repaint is asked for only when there is something to draw. If counting left the largest
    // at zero, an unconditional update would make each paint cause the next one without end.
    if (fill == imaging::HistogramFill::kComputed && doc->histogram.largest != 0)
      update();
    return;
  }
  PaintCurves(painter, *doc);
}

void CHistogramDlg::PaintGrid(QPainter& painter, int bottom) const {
  QPolygon dots;
  for (const chart::Segment& line : chart::Grid(bottom))
    DottedLine(dots, line.from, line.to);
  // Width 0 is a cosmetic pen: one pixel wide under any painter scaling.
  painter.setPen(QPen(ui::SysColor(palette(), ui::COLOR_APPWORKSPACE), 0));
  painter.drawPoints(dots);
}

void CHistogramDlg::PaintAxes(QPainter& painter, int bottom) const {
  QPolygon axes;
  for (const chart::Point& p : chart::Axes(bottom))
    axes << QPoint(p.x, p.y);
  painter.setPen(QPen(ui::SysColor(palette(), ui::COLOR_BTNSHADOW), 0));
  painter.drawPolyline(axes);
}

void CHistogramDlg::PaintCurves(QPainter& painter, const CQvViewDoc& document) const {
  const imaging::ImageHistogram& h = document.histogram;
  // The order has to match kToggles, since index i picks the counts, the show flag and the colour
  // together. Grey comes last and is drawn over the others.
  const std::array<const std::array<long, 256>*, 4> counts{&h.red, &h.green, &h.blue, &h.grey};
  for (std::size_t i = 0; i < counts.size(); ++i) {
    if (!show_[i])
      continue;
    QPolygon curve;
    // The same largest count goes to all four curves, so their heights can be compared and hiding
    // one does not rescale the rest.
    for (const chart::Point& p : chart::Curve(*counts[i], h.largest, 0, height(), log_scale_))
      curve << QPoint(p.x, p.y);
    painter.setPen(QPen(kToggles[i].colour, 0));
    painter.drawPolyline(curve);
  }
}

namespace imaging {

// The owner becomes the Qt parent, in which ActiveDocument looks for the frame; with any other
// kind of widget the window shows just the grid and axes.
std::unique_ptr<QWidget> MakeHistogramWindow(QWidget* owner) {
  return std::make_unique<CHistogramDlg>(owner);
}

}  // namespace imaging
