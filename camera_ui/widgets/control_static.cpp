/*
 * Caption and bar position determine both the size hint and the painting, so each setter asks for
 * a new layout as well as a repaint.
 */
#include "camera_ui/widgets/control_static.h"

#include <QPainter>

CControlStatic::CControlStatic(const QString& caption, QWidget* parent)
    : QWidget(parent), caption_(caption) {}

void CControlStatic::SetCaption(const QString& caption) {
  caption_ = caption;
  updateGeometry();
  update();
}

void CControlStatic::SetBarPosition(int position) {
  bar_position_ = position;
  updateGeometry();
  update();
}

std::unique_ptr<CControlStatic> CControlStatic::Clone(QWidget* parent) const {
  auto copy = std::make_unique<CControlStatic>(caption_, parent);
  copy->SetBarPosition(bar_position_);
  // isEnabled() is also false under a disabled parent, so a copy made then stays disabled by
  // itself.
  copy->setEnabled(isEnabled());
  return copy;
}

QSize CControlStatic::sizeHint() const {
  const QSize text = fontMetrics().size(Qt::TextSingleLine, caption_);
  // A 60 by 15 text gives 22 by 60 here, 60 by 22 on a horizontal bar.
  if (IsVertical())
    return {std::max(text.height(), kMinimumThickness), text.width()};
  return {text.width(), std::max(text.height(), kMinimumThickness)};
}

void CControlStatic::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().brush(QPalette::Button));
  p.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  if (IsVertical()) {
    // With the origin at the top right, the turned x axis runs down and y runs left, so a
    // height-by-width rectangle covers the widget.
    p.translate(width(), 0);
    p.rotate(90);
    p.drawText(QRect(0, 0, height(), width()), Qt::AlignCenter, caption_);
  } else {
    p.drawText(rect(), Qt::AlignCenter, caption_);
  }
}
