// A flat owner-drawn button whose face is a generated shading: a vertical
// gradient from the shadow colour to the highlight colour, tinted with a
// colour and grained with noise, and a lighter copy of it for the hover state.
// The faces are made once, for the button's size at that moment.
//
// The noise comes from a generator of values 0..32767: by default one that
// all shaded buttons share and that runs on from face to face, so that two
// buttons never look alike; tests give a seeded one.
#pragma once

#include <functional>

#include "platform/wintypes.h"
#include "ui/controls/flat_owner_button.h"
#include "ui/controls/shade_bitmap.h"

namespace ui {

using NoiseSource = std::function<int()>;

// The vertical shading (shade type 2) of a width x height face: an 8-bit
// palette from shadow through face to highlight, blended towards colour by
// colouring percent, and rows running from dark at the bottom to light at the
// top, each pixel moved by up to +/- granularity of noise.
void MakeVerticalShade(CShadeBitmap& face, int width, int height, int granularity, COLORREF shadow,
                       COLORREF face_colour, COLORREF highlight, COLORREF colour, int colouring,
                       const NoiseSource& noise);

class CShadedOwnerButton : public CFlatOwnerButton {
  Q_OBJECT

 public:
  static constexpr UINT kShadeVertical = 2;

  explicit CShadedOwnerButton(QWidget* parent = nullptr);
  ~CShadedOwnerButton() override;

  // Builds both faces for the button's current size. Only the vertical shade
  // (type 2) exists; other types leave the faces empty.
  void SetShade(UINT shade_type, BYTE granularity, BYTE highlight, BYTE colouring, COLORREF colour);

  void SetNoiseSource(NoiseSource noise) { noise_ = std::move(noise); }

  const CShadeBitmap& Face() const { return face_; }
  const CShadeBitmap& HoverFace() const { return hover_face_; }

 protected:
  void DrawButtonBackground(QPainter& p, const QRect& r) override;

 private:
  CShadeBitmap face_;
  CShadeBitmap hover_face_;
  NoiseSource noise_;
};

}  // namespace ui
