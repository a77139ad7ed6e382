/*
 * Shows a window onto a larger drawing, with the two scroll bars holding the scroll position.
 * SetScrollSizes and each resize run UpdateBars, which decides which bars are needed and sets
 * their ranges, steps and places. A change of a bar's value schedules a repaint, and paintEvent
 * then clips to the client area and shifts the painter before calling OnDraw.
 */
#include "ui/framework/scroll_view.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>

#include "ui/framework/cached_scroll_bar.h"

namespace ui {
namespace {

constexpr int kWheelNotch = 120;
constexpr int kLinesPerNotch = 3;

}  // namespace

ScrollView::ScrollView(QWidget* parent)
    : View(parent),
      horizontal_(new CachedScrollBar(Qt::Horizontal, this)),
      vertical_(new CachedScrollBar(Qt::Vertical, this)) {
  horizontal_->hide();
  vertical_->hide();
  // Qt emits actionTriggered before the value changes, and setValue does not emit it, so
  // ScrollToPosition and OnMouseWheel move the view without calling these hooks.
  connect(horizontal_, &QScrollBar::actionTriggered, this, [this] { OnHScroll(); });
  connect(vertical_, &QScrollBar::actionTriggered, this, [this] { OnVScroll(); });
  connect(horizontal_, &QScrollBar::valueChanged, this, [this] { update(); });
  connect(vertical_, &QScrollBar::valueChanged, this, [this] { update(); });
}

void ScrollView::SetScrollSizes(QSize total, QSize page, QSize line) {
  total_ = total.expandedTo(QSize(0, 0));
  // A size counts as empty when either side is 0 or less, and is then replaced whole. A total of
  // 2000 by 1000 gives a page of 200 by 100 and a line of 20 by 10.
  page_ = page.isEmpty() ? QSize(total_.width() / 10, total_.height() / 10) : page;
  line_ = line.isEmpty() ? QSize(page_.width() / 10, page_.height() / 10) : line;
  UpdateBars();
  update();
}

QPoint ScrollView::GetScrollPosition() const {
  return {has_h_ ? horizontal_->value() : 0, has_v_ ? vertical_->value() : 0};
}

void ScrollView::ScrollToPosition(QPoint position) {
  horizontal_->setValue(position.x());
  vertical_->setValue(position.y());
}

QRect ScrollView::GetClientRect() const {
  QRect client = rect();
  if (has_v_)
    client.setRight(client.right() - vertical_->sizeHint().width());
  if (has_h_)
    client.setBottom(client.bottom() - horizontal_->sizeHint().height());
  return client;
}

void ScrollView::UpdateBars() {
  const int bar_width = vertical_->sizeHint().width();
  const int bar_height = horizontal_->sizeHint().height();
  // A bar that appears takes room from the other direction, which may then
  // need its bar too.
  bool need_h = total_.width() > width();
  bool need_v = total_.height() > height();
  need_h = need_h || (need_v && total_.width() > width() - bar_width);
  // Uses the updated need_h. With 16-pixel bars, a 190 by 300 drawing in a 200 by 200 widget needs
  // the vertical bar, which leaves 184 across, so both appear and the ranges end at 6 and 116.
  need_v = need_v || (need_h && total_.height() > height() - bar_height);
  const int client_w = width() - (need_v ? bar_width : 0);
  const int client_h = height() - (need_h ? bar_height : 0);

  has_h_ = need_h;
  has_v_ = need_v;
  horizontal_->setVisible(need_h);
  vertical_->setVisible(need_v);
  // setRange also clamps the current value, so a smaller drawing or larger window pulls the
  // position back into range.
  horizontal_->setRange(0, std::max(0, total_.width() - client_w));
  vertical_->setRange(0, std::max(0, total_.height() - client_h));
  horizontal_->setPageStep(std::max(1, std::min(page_.width(), client_w)));
  vertical_->setPageStep(std::max(1, std::min(page_.height(), client_h)));
  horizontal_->setSingleStep(std::max(1, line_.width()));
  vertical_->setSingleStep(std::max(1, line_.height()));
  if (!need_h)
    horizontal_->setValue(0);
  if (!need_v)
    vertical_->setValue(0);
  horizontal_->setGeometry(0, height() - bar_height, client_w, bar_height);
  vertical_->setGeometry(width() - bar_width, 0, bar_width, client_h);
}

bool ScrollView::OnMouseWheel(int delta, QPoint) {
  if (!has_v_)
    return false;
  // A delta of 120 gives 3 lines and is subtracted, so a positive delta moves towards the top;
  // setValue keeps the result in range.
  const int lines = delta * kLinesPerNotch / kWheelNotch;
  vertical_->setValue(vertical_->value() - lines * vertical_->singleStep());
  return true;
}

void ScrollView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The clip is set before the shift because the client rectangle is in widget coordinates.
  painter.setClipRect(GetClientRect());
  // The drawing's coordinates: what is scrolled off lies left of and above 0.
  painter.translate(-GetScrollPosition());
  OnDraw(painter);
}

void ScrollView::resizeEvent(QResizeEvent* event) {
  UpdateBars();
  View::resizeEvent(event);
}

void ScrollView::wheelEvent(QWheelEvent* event) {
  if (OnMouseWheel(event->angleDelta().y(), event->position().toPoint())) {
    event->accept();
  } else {
    View::wheelEvent(event);
  }
}

}  // namespace ui
