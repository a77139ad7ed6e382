// Flicker-free painting: a painter that collects everything drawn into the
// area being painted in an off-screen image of that area, and copies the image
// to the target in one piece when it goes out of scope.
//
// The caller draws with the target's own logical coordinates (its transform is
// carried over), so code written for the target draws unchanged through it. A
// printing target (a paged device) is drawn into directly, since a printer has
// no screen to flicker and a bitmap would lose its resolution.
//
// User-interface thread only.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <memory>

namespace ui {

class CBufferDC {
 public:
  // area: the part of the target being painted, in the target's logical
  // coordinates (a paint event's rectangle); it is filled with background.
  CBufferDC(QPainter& target, const QRect& area, const QColor& background);
  // The area is the target's clip box (its whole device when it does not
  // clip), the background the target's background colour.
  explicit CBufferDC(QPainter& target);
  ~CBufferDC();
  CBufferDC(const CBufferDC&) = delete;
  CBufferDC& operator=(const CBufferDC&) = delete;

  // The painter to draw with.
  QPainter& painter() { return buffered_ ? memory_ : target_; }
  QPainter* operator->() { return &painter(); }

  const QRect& area() const { return area_; }
  bool buffered() const { return buffered_; }

  // Whether painting on this device means printing.
  static bool IsPrinting(const QPaintDevice* device);

 private:
  void Begin(const QColor& background);

  QPainter& target_;
  QRect area_;         // logical coordinates of the target
  QRect device_area_;  // the same area in the target's device coordinates
  bool buffered_ = false;
  bool discard_ = false;  // the image could not be made
  QImage image_;
  QPainter memory_;
};

}  // namespace ui
