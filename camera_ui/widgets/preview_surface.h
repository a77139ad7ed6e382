// The drawing surface of the camera preview (control 1234): it paints the
// newest published frame scaled to its size, and the cross-hair when it is
// shown. The display thread publishes into the surface's slot; the slot asks
// for one queued repaint at a time, and painting takes the newest frame.
#pragma once

#include <QWidget>

#include "camera_ui/core/latest_frame_slot.h"
#include "platform/wintypes.h"

class PreviewSurface : public QWidget {
 public:
  static constexpr int kControlId = 1234;

  explicit PreviewSurface(QWidget* parent);

  // The sink the preview's display thread publishes into.
  camera_ui::LatestFrameSlot& Slot() { return slot_; }

  // A cross-hair through the centre, in a colour (0x00BBGGRR).
  void SetCrossHair(bool show, COLORREF colour);
  bool CrossHairShown() const { return cross_hair_; }
  COLORREF CrossHairColour() const { return cross_hair_colour_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  // The display thread samples its pictures down to this size.
  void resizeEvent(QResizeEvent* event) override;

 private:
  camera_ui::LatestFrameSlot slot_;
  bool cross_hair_ = false;
  COLORREF cross_hair_colour_ = RGB(255, 0, 0);
};
