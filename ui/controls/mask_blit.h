// Bitmaps drawn with a transparent colour, the way the bitmap slider draws its
// channel and thumb: a mask marks the pixels of the transparent colour, the
// bitmap's own pixels there are cleared once, and drawing through the mask
// keeps the destination where the mask is set and puts the bitmap elsewhere
// ((destination AND mask) OR bitmap).
//
// Images here are 32-bit premultiplied ARGB; a cleared pixel is fully
// transparent black, so that it adds nothing when ORed, and a destination
// pixel the mask does not keep becomes the bitmap's pixel, opaque.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include "platform/wintypes.h"

namespace ui {

// "Take the colour from the bitmap's own pixel".
constexpr COLORREF kColorFromPixel = 0xFF000000;

// The key colour: colour itself, or the bitmap's pixel at (x, y) for
// kColorFromPixel (black when that pixel is outside the bitmap).
QRgb TransparentKey(const QImage& bitmap, COLORREF colour, int x, int y);

// A bitmap as the slider keeps it: 32-bit premultiplied and opaque.
QImage PrepareBitmap(const QImage& bitmap);

// The mask of a bitmap: 255 where the pixel has the key colour, 0 elsewhere.
QImage MakeMask(const QImage& bitmap, QRgb key);
// Clears the bitmap's pixels that the mask marks.
void ClearMaskedPixels(QImage& bitmap, const QImage& mask);

// Draws source's part src_rect at dst_at through mask (of the source's size).
void BlitThroughMask(QImage& dst, QPoint dst_at, const QImage& source, const QImage& mask,
                     const QRect& src_rect);
// Copies source's part src_rect to dst_at.
void BlitCopy(QImage& dst, QPoint dst_at, const QImage& source, const QRect& src_rect);

}  // namespace ui
