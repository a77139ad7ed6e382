/*
 * Draws a button from up to four resource pictures: LoadBitmaps fills them, CurrentPicture picks
 * one by state, and paintEvent stretches it over the whole widget.
 */
#include "camera_ui/widgets/bitmap_button.h"

#include <QPainter>

#include "ui/resources/artwork.h"

CBitmapButton::CBitmapButton(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::TabFocus);
}

void CBitmapButton::LoadBitmaps(UINT normal, UINT pressed, UINT focus, UINT disabled) {
  normal_id_ = normal;
  normal_ = ui::res::Bitmap(normal);
  pressed_ = pressed != 0 ? ui::res::Bitmap(pressed) : QImage();
  focus_ = focus != 0 ? ui::res::Bitmap(focus) : QImage();
  disabled_ = disabled != 0 ? ui::res::Bitmap(disabled) : QImage();
  updateGeometry();
  update();
}

const QImage& CBitmapButton::CurrentPicture() const {
  // The order settles overlapping states: a button both pressed and focused shows the pressed
  // picture. A state without a picture falls through to the next test, and in the end to the
  // normal one.
  if (!isEnabled() && !disabled_.isNull())
    return disabled_;
  if (isDown() && !pressed_.isNull())
    return pressed_;
  if (hasFocus() && !focus_.isNull())
    return focus_;
  return normal_;
}

QSize CBitmapButton::sizeHint() const {
  return normal_.isNull() ? QSize(24, 24) : normal_.size();
}

void CBitmapButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QImage& picture = CurrentPicture();
  if (!picture.isNull())
    painter.drawImage(rect(), picture);
}
