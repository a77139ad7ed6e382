/*
 * Builds key-colour masks and copies pixel rectangles between 32-bit images. TransparentKey's
 * result feeds MakeMask, and ClearMaskedPixels has to run before BlitThroughMask, whose OR leaves
 * the destination unchanged only where the bitmap is zero. Both blits share ForEachPixel, which
 * does the clipping, so a rectangle may reach outside either image.
 */
#include "ui/controls/mask_blit.h"

namespace ui {
namespace {

constexpr QRgb kOpaque = 0xFF000000u;

// Visits the pixels of src_rect that land inside dst and inside source.
template <typename Fn>
void ForEachPixel(QImage& dst, QPoint dst_at, const QImage& source, const QRect& src_rect, Fn fn) {
  const QRect src = src_rect.intersected(source.rect());
  for (int y = src.top(); y <= src.bottom(); ++y) {
    // The offset counts from the rectangle as asked for, not as clipped, so a cut-off part does
    // not shift the rest: with a top of -2 and dst_at.y() 10, source row 0 lands on row 12.
    const int dy = dst_at.y() + (y - src_rect.top());
    if (dy < 0 || dy >= dst.height())
      continue;
    auto* out = reinterpret_cast<QRgb*>(dst.scanLine(dy));
    const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    for (int x = src.left(); x <= src.right(); ++x) {
      const int dx = dst_at.x() + (x - src_rect.left());
      if (dx < 0 || dx >= dst.width())
        continue;
      fn(out[dx], in[x], x, y);
    }
  }
}

}  // namespace

QRgb TransparentKey(const QImage& bitmap, COLORREF colour, int x, int y) {
  if (colour == kColorFromPixel) {
    if (!bitmap.valid(x, y))
      return kOpaque;
    return bitmap.pixel(x, y) | kOpaque;
  }
  return qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

QImage PrepareBitmap(const QImage& bitmap) {
  // RGB32 drops the bitmap's alpha, so premultiplying afterwards leaves the colours as they are.
  QImage opaque = bitmap.convertToFormat(QImage::Format_RGB32);
  return opaque.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage MakeMask(const QImage& bitmap, QRgb key) {
  QImage mask(bitmap.size(), QImage::Format_Grayscale8);
  // Only colour is compared: the alpha is forced to opaque on both sides.
  const QImage rgb = bitmap.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    uchar* out = mask.scanLine(y);
    for (int x = 0; x < rgb.width(); ++x)
      out[x] = (in[x] | kOpaque) == (key | kOpaque) ? 255 : 0;
  }
  return mask;
}

void ClearMaskedPixels(QImage& bitmap, const QImage& mask) {
  for (int y = 0; y < bitmap.height() && y < mask.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(bitmap.scanLine(y));
    const uchar* m = mask.constScanLine(y);
    for (int x = 0; x < bitmap.width() && x < mask.width(); ++x) {
      if (m[x] != 0)
        row[x] = 0;
    }
  }
}

void BlitThroughMask(QImage& dst, QPoint dst_at, const QImage& source, const QImage& mask,
                     const QRect& src_rect) {
  ForEachPixel(dst, dst_at, source, src_rect, [&](QRgb& out, QRgb in, int x, int y) {
    // Pixels the mask does not cover are drawn opaque, so a null mask makes this a plain copy.
    const bool keep = mask.valid(x, y) && mask.constScanLine(y)[x] != 0;
    out = keep ? (out | in) : (in | kOpaque);
  });
}

void BlitCopy(QImage& dst, QPoint dst_at, const QImage& source, const QRect& src_rect) {
  ForEachPixel(dst, dst_at, source, src_rect,
               [](QRgb& out, QRgb in, int, int) { out = in | kOpaque; });
}

}  // namespace ui
