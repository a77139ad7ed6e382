/*
 * Generates a button face as an 8-bit bitmap whose palette is the colour ramp and whose pixels are
 * positions on it. SetShade builds the normal face, copies it and lightens the palette of the copy
 * for hovering. DrawButtonBackground then only chooses one of the two and draws it, so after a
 * resize the old faces remain until SetShade is called again.
 */
#include "ui/controls/shaded_owner_button.h"

#include <QPainter>
#include <algorithm>

#include "platform/random15.h"
#include "ui/controls/sys_colors.h"

namespace ui {
namespace {

// The generator the shaded buttons share (user-interface thread only).
int SharedNoise() {
  // Each call advances the one generator, so a face's grain depends on the faces built before it.
  static platform::Random15 generator;
  return generator.Next();
}

BYTE Mix(int a, int b, int k) {
  // k runs from 0 (all a) to 128 (all b); a = 0, b = 255, k = 64 gives 127.
  return static_cast<BYTE>((a * (128 - k) + b * k) / 128);
}

}  // namespace

void MakeVerticalShade(CShadeBitmap& face, int width, int height, int granularity, COLORREF shadow,
                       COLORREF face_colour, COLORREF highlight, COLORREF colour, int colouring,
                       const NoiseSource& noise) {
  BYTE* bits = face.Create(width, height, 8);
  if (bits == nullptr)
    return;
  for (int k = 0; k <= 128; ++k) {
    face.SetPaletteIndex(k, Mix(GetRValue(shadow), GetRValue(face_colour), k),
                         Mix(GetGValue(shadow), GetGValue(face_colour), k),
                         Mix(GetBValue(shadow), GetBValue(face_colour), k));
  }
  // Fills entries 128 to 255. The first replaces the plain face colour the loop above left at 128,
  // and the last is the full highlight.
  for (int k = 1; k <= 128; ++k) {
    face.SetPaletteIndex(127 + k, Mix(GetRValue(face_colour), GetRValue(highlight), k),
                         Mix(GetGValue(face_colour), GetGValue(highlight), k),
                         Mix(GetBValue(face_colour), GetBValue(highlight), k));
  }
  face.BlendPalette(colour, colouring);

  const int g = granularity;
  // Scales noise of 0..32767 to about 0..2g: for g = 8 the divisor is 2047 and the largest noise
  // gives 16, which becomes +8 once g is taken off.
  const int divisor = 32767 / std::max(1, 2 * g);
  // Leaves g entries free at both ends for the noise. With g = 8 and 24 rows, base runs from 8 to
  // 237, so the pixels stay within 0..245.
  const int span = 255 - 2 * g;
  const int row_bytes = face.RowBytes();
  for (int r = 0; r < height; ++r) {
    const int base = g + (r * span) / height;
    BYTE* row = bits + static_cast<std::size_t>(r) * row_bytes;
    for (int x = 0; x < width; ++x) {
      const int grain = noise ? noise() : 0;
      row[x] = static_cast<BYTE>((base + grain / divisor - g) & 0xFF);
    }
  }
}

CShadedOwnerButton::CShadedOwnerButton(QWidget* parent)
    : CFlatOwnerButton(parent), noise_(SharedNoise) {}

CShadedOwnerButton::~CShadedOwnerButton() = default;

void CShadedOwnerButton::SetShade(UINT shade_type, BYTE granularity, BYTE highlight, BYTE colouring,
                                  COLORREF colour) {
  // Faces built earlier are kept.
  if (shade_type != kShadeVertical)
    return;
  const QPalette& pal = palette();
  MakeVerticalShade(face_, width(), height(), granularity,
                    ToColorRef(SysColor(pal, COLOR_BTNSHADOW)),
                    ToColorRef(SysColor(pal, COLOR_BTNFACE)),
                    ToColorRef(SysColor(pal, COLOR_BTNHIGHLIGHT)), colour, colouring, noise_);
  // Copied after the tint, so the hover face has it too; the blend changes only the copy's
  // palette.
  hover_face_.Copy(face_);
  hover_face_.BlendPalette(ToColorRef(SysColor(pal, COLOR_BTNHIGHLIGHT)), highlight);
  update();
}

void CShadedOwnerButton::DrawButtonBackground(QPainter& p, const QRect& r) {
  // A pressed button shows its shifted face only while the pointer is over it.
  if (!IsHovering()) {
    face_.Draw(p, r.left(), r.top());
  } else if (IsPressed()) {
    hover_face_.Draw(p, r.left() + 1, r.top() + 1);
  } else {
    hover_face_.Draw(p, r.left(), r.top());
  }
}

}  // namespace ui
