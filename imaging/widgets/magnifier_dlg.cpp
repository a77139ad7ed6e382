#include "imaging/widgets/magnifier_dlg.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QWindowStateChangeEvent>
#include <algorithm>

#include "ui/framework/child_frame.h"
#include "ui/framework/mdi_frame_window.h"
#include "ui/framework/scroll_view.h"
#include "ui/framework/window_messages.h"

namespace {

constexpr int kLeastFactor = 2;
constexpr int kMostFactor = 8;
constexpr int kMarkSize = 4;
const QColor kMark(255, 0, 0);

QRect ToQRect(const RECT& r) {
  return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

}  // namespace

CMagnifierDlg::CMagnifierDlg(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint) {
  // Every paint covers the client: nothing is erased first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  resize(kClientWidth, kClientHeight);
  TakeClientSize();
  UpdateTitle();
}

CMagnifierDlg::~CMagnifierDlg() {
  KillTimer(kRepaintTimer);
}

void CMagnifierDlg::TakeClientSize() {
  width_ = width();
  height_ = height();
  mark_ = RECT{(width_ - kMarkSize) / 2, (height_ - kMarkSize) / 2, (width_ + kMarkSize) / 2,
               (height_ + kMarkSize) / 2};
}

void CMagnifierDlg::UpdateTitle() {
  const int before = shown_factor_;
  factor_ = std::clamp(factor_, kLeastFactor, kMostFactor);
  shown_factor_ = factor_;
  // A smaller factor paints more of the last grab than it copied: ground
  // there until the next grab.
  if (factor_ < before && !memory_.isNull())
    memory_.fill(QColor::fromRgb(CQvViewView::kBackground));
  setWindowTitle(QString::asprintf("Magnifier-%d00%%", factor_));
}

void CMagnifierDlg::TrackPoint(QPoint point) {
  point_ = point;
  const int half_width = width_ / (2 * factor_);
  const int half_height = height_ / (2 * factor_);
  source_ = RECT{point.x() - half_width, point.y() - half_height, point.x() + half_width,
                 point.y() + half_height};
  // The last grab has not been shown yet.
  if (!ready_)
    return;
  ready_ = false;
  GrabView(ActiveView());
  SetTimer(kRepaintTimer, kRepaintMs);
}

QWidget* CMagnifierDlg::ActiveView() const {
  if (view_source_)
    return view_source_();
  auto* frame = dynamic_cast<ui::MdiFrameWindow*>(parentWidget());
  ui::ChildFrame* child = frame != nullptr ? frame->MDIGetActive() : nullptr;
  return child != nullptr ? child->GetActiveView() : nullptr;
}

BOOL CMagnifierDlg::GrabView(QWidget* view) {
  if (view == nullptr)
    return FALSE;
  // Only the part the paint enlarges: the same picture as a client-sized
  // copy, for a fraction of the view's painting.
  const QRect painted(QPoint(source_.left, source_.top),
                      QSize(width_ / factor_, height_ / factor_));
  const auto* scroll = dynamic_cast<const ui::ScrollView*>(view);
  const QRect client = scroll != nullptr ? scroll->GetClientRect() : view->rect();
  // One client-sized pixmap, kept from grab to grab.
  const QSize size(std::max(width_, 1), std::max(height_, 1));
  if (memory_.size() != size)
    memory_ = QPixmap(size);
  const QRect inside = painted.intersected(client);
  if (inside != painted)
    memory_.fill(QColor::fromRgb(CQvViewView::kBackground));
  if (!inside.isEmpty()) {
    const QPixmap part = view->grab(inside);
    QPainter painter(&memory_);
    painter.drawPixmap(inside.topLeft() - painted.topLeft(), part);
  }
  return TRUE;
}

bool CMagnifierDlg::OnSysCommand(UINT id) {
  if (id == SC_MAXIMIZE)
    ++factor_;
  else if (id == SC_MINIMIZE)
    --factor_;
  else
    return false;
  UpdateTitle();
  return true;
}

void CMagnifierDlg::OnTimer(UINT id) {
  KillTimer(id);
  if (id == kRepaintTimer) {
    update();
    ready_ = true;
  }
}

LRESULT CMagnifierDlg::WindowProc(const platform::Message& message) {
  if (message.msg == ui::WM_TIMER) {
    OnTimer(static_cast<UINT>(message.wParam));
    return 0;
  }
  return ui::MessageWindow::WindowProc(message);
}

void CMagnifierDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!memory_.isNull()) {
    // Unsmoothed, so that every view pixel shows as a square.
    painter.drawPixmap(QRect(0, 0, width_, height_), memory_,
                       QRect(0, 0, width_ / factor_, height_ / factor_));
  }
  painter.fillRect(ToQRect(mark_), kMark);
}

void CMagnifierDlg::resizeEvent(QResizeEvent* event) {
  // Not the passing size of a maximise that is about to be undone.
  if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
    TakeClientSize();
  QWidget::resizeEvent(event);
}

void CMagnifierDlg::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange)
    return;
  // Only the step into the state: the window system may report it twice.
  const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
  const Qt::WindowStates now = windowState();
  const Qt::WindowStates entered = now & ~before;
  if (!(entered & (Qt::WindowMaximized | Qt::WindowMinimized)))
    return;
  OnSysCommand((entered & Qt::WindowMaximized) ? SC_MAXIMIZE : SC_MINIMIZE);
  // Back to normal once the window system has finished the change.
  QTimer::singleShot(0, this, [this] {
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
  });
}

void CMagnifierDlg::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      OnSysCommand(SC_MAXIMIZE);
      return;
    case Qt::Key_Minus:
      OnSysCommand(SC_MINIMIZE);
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

namespace imaging {

std::unique_ptr<QWidget> MakeMagnifierWindow(QWidget* owner) {
  return std::make_unique<CMagnifierDlg>(owner);
}

}  // namespace imaging
