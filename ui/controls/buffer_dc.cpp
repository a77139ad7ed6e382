#include "ui/controls/buffer_dc.h"

#include <QPagedPaintDevice>
#include <QPaintDevice>

namespace ui {

bool CBufferDC::IsPrinting(const QPaintDevice* device) {
  return dynamic_cast<const QPagedPaintDevice*>(device) != nullptr;
}

CBufferDC::CBufferDC(QPainter& target, const QRect& area, const QColor& background)
    : target_(target), area_(area) {
  Begin(background);
}

CBufferDC::CBufferDC(QPainter& target) : target_(target) {
  if (target.hasClipping()) {
    area_ = target.clipBoundingRect().toAlignedRect();
  } else if (const QPaintDevice* device = target.device()) {
    const QRect whole(0, 0, device->width(), device->height());
    area_ = target.transform().inverted().mapRect(whole);
  }
  Begin(target.background().color());
}

void CBufferDC::Begin(const QColor& background) {
  buffered_ = !IsPrinting(target_.device());
  if (buffered_) {
    device_area_ = target_.transform().mapRect(area_);
    const qreal ratio = target_.device() ? target_.device()->devicePixelRatio() : 1.0;
    if (device_area_.isEmpty()) {
      // Nothing to paint: draw straight into the (clipped) target.
      buffered_ = false;
    } else {
      image_ = QImage(device_area_.size() * ratio, QImage::Format_ARGB32_Premultiplied);
      image_.setDevicePixelRatio(ratio);
      if (image_.isNull() || !memory_.begin(&image_)) {
        // No memory for the bitmap: the drawing goes nowhere and the paint
        // shows nothing new.
        image_ = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        memory_.begin(&image_);
        discard_ = true;
        return;
      }
      // The same logical coordinates as on the target, shifted so that the
      // area's corner is the image's origin.
      QTransform shift;
      shift.translate(-device_area_.x(), -device_area_.y());
      memory_.setTransform(target_.transform() * shift);
      memory_.setFont(target_.font());
      memory_.setPen(target_.pen());
      memory_.setBrush(target_.brush());
      memory_.setBackground(target_.background());
      memory_.setRenderHints(target_.renderHints());
    }
  }
  painter().fillRect(area_, background);
}

CBufferDC::~CBufferDC() {
  if (!buffered_)
    return;
  memory_.end();
  if (discard_)
    return;
  target_.save();
  target_.resetTransform();
  target_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  target_.drawImage(device_area_.topLeft(), image_);
  target_.restore();
}

}  // namespace ui
