// A button drawn entirely from bitmaps: one picture each for normal, pressed,
// focused and disabled (a missing one falls back to the normal picture). The
// region dialog's OK and Cancel and the white-balance wizard's step picture
// are such buttons.
#pragma once

#include <QAbstractButton>
#include <QImage>

#include "platform/wintypes.h"

class CBitmapButton : public QAbstractButton {
 public:
  explicit CBitmapButton(QWidget* parent = nullptr);

  // The pictures by bitmap resource (0: none).
  void LoadBitmaps(UINT normal, UINT pressed = 0, UINT focus = 0, UINT disabled = 0);
  // The picture in use for the button's state now.
  const QImage& CurrentPicture() const;
  UINT NormalBitmap() const { return normal_id_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  UINT normal_id_ = 0;
  QImage normal_;
  QImage pressed_;
  QImage focus_;
  QImage disabled_;
};
