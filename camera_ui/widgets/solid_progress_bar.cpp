/*
 * Draws a level meter by scaling position and peak to the widget's width; the setters store values
 * and request a repaint, and paintEvent does the drawing.
 */
#include "camera_ui/widgets/solid_progress_bar.h"

#include <QPaintEvent>
#include <QPainter>

#include "ui/controls/buffer_dc.h"
#include "ui/controls/sys_colors.h"

namespace {

constexpr int kPeakMarkWidth = 3;

}  // namespace

CSolidProgressBar::CSolidProgressBar(QWidget* parent)
    : QWidget(parent), background_(ui::SysColor(palette(), ui::COLOR_BTNFACE)) {
  // The bar paints every pixel itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CSolidProgressBar::SetRange(int lower, int upper) {
  lower_ = lower;
  upper_ = upper;
  // The peak is not reset, so its mark outlives a change of range.
  position_ = lower;
  update();
}

void CSolidProgressBar::SetPos(int position) {
  position_ = position;
  peak_ = std::max(peak_, position);
  update();
}

void CSolidProgressBar::paintEvent(QPaintEvent* event) {
  QPainter target(this);
  ui::CBufferDC dc(target, event->rect(), background_);
  QPainter& p = dc.painter();
  const int width = this->width();
  // The upper bound is the divisor below, so zero must leave here.
  if (upper_ == 0)
    return;
  // At width 200 and upper bound 100, position 50 fills 100 pixels.
  const int filled = position_ * width / upper_;
  p.fillRect(0, 0, filled, height(), QColor(0, 255, 0));
  p.fillRect(filled, 0, width - filled, height(), background_);
  p.fillRect(peak_ * width / upper_, 0, kPeakMarkWidth, height(), QColor(255, 0, 0));
}
