/*
 * Paints the frame that another thread left in the slot, stretched over the whole widget, or black
 * while there is none, and then the cross-hair on top. A resize passes the new size to the slot,
 * and a repaint always starts by taking the slot's picture.
 */
#include "camera_ui/widgets/preview_surface.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>

#include "ui/controls/dialog_controls.h"
#include "ui/controls/sys_colors.h"

PreviewSurface::PreviewSurface(QWidget* parent)
    : QWidget(parent), slot_([this] {
        // Called on the display thread: the repaint is queued to the
        // surface's own thread, and dropped when the surface is gone.
        QMetaObject::invokeMethod(
            this, [this] { update(); }, Qt::QueuedConnection);
      }) {
  ui::SetDlgCtrlID(*this, kControlId);
  setObjectName(QStringLiteral("PreviewSurface"));
  // Every pixel is painted: no background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PreviewSurface::SetCrossHair(bool show, COLORREF colour) {
  cross_hair_ = show;
  cross_hair_colour_ = colour;
  update();
}

void PreviewSurface::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  slot_.SetTargetSize(event->size().width(), event->size().height());
}

void PreviewSurface::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const camera_ui::SlotPicture& picture = slot_.Take();
  if (picture.width > 0 && picture.height > 0) {
    // The QImage only wraps the slot's pixels without copying them, so the picture must stay valid
    // until drawImage returns. Rows are packed at 4 bytes a pixel: a width of 640 gives 2560 bytes
    // a row.
    const QImage image(reinterpret_cast<const uchar*>(picture.pixels.data()), picture.width,
                       picture.height, picture.width * 4, QImage::Format_RGB32);
    painter.drawImage(rect(), image);
  } else {
    painter.fillRect(rect(), Qt::black);
  }
  if (cross_hair_) {
    painter.setPen(QPen(ui::ToQColor(cross_hair_colour_), 1));
    const int x = width() / 2;
    const int y = height() / 2;
    painter.drawLine(0, y, width() - 1, y);
    painter.drawLine(x, 0, x, height() - 1);
  }
}
