/*
 * Draws a scroll bar by copying a kept image while its inputs stay the same, and forwards the
 * other style calls to the application's style. drawComplexControl first tests the painter with
 * ShowsPicturesExactly, then compares the inputs gathered by LookOf with those of the last picture
 * and calls MakePicture when they differ. MakePicture leaves either an opaque image or a null one,
 * and null sends the drawing on to the application's style. Painting is const, so this kept state
 * is mutable.
 */
#include "ui/framework/scroll_bar_picture_style.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionSlider>
#include <cmath>

namespace ui {
namespace {

// A picture shows the same pixels only through a painter that moves by
// whole pixels onto a device of a whole pixel ratio, without scaling beyond
// that ratio (as a widget rendered into a larger image is), and draws
// opaquely.
bool ShowsPicturesExactly(const QPainter& painter) {
  // The world transform is the painter's own, while the device transform also takes in the pixel
  // ratio, so each has its own limit. QTransform's type values rise with complexity, so <=
  // TxTranslate refuses scaling and rotation.
  const QTransform& world = painter.worldTransform();
  const QTransform& device = painter.deviceTransform();
  const qreal ratio = painter.device()->devicePixelRatio();
  // A move by 10.5 fails, as the picture's pixels would fall between the device's. At ratio 2 the
  // device matrix must scale by exactly 2 both ways; a ratio of 1.5 is refused even when the
  // matrix agrees.
  return world.type() <= QTransform::TxTranslate && world.dx() == std::round(world.dx()) &&
         world.dy() == std::round(world.dy()) && device.type() <= QTransform::TxScale &&
         device.m11() == ratio && device.m22() == ratio && ratio == std::round(ratio) &&
         painter.opacity() == 1.0 &&
         painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

// Stops at the first pixel whose alpha is below 255. Reading rows as QRgb needs a 32-bit format
// with an alpha channel, which MakePicture's ARGB32_Premultiplied provides.
bool IsOpaque(const QImage& picture) {
  for (int y = 0; y < picture.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    for (int x = 0; x < picture.width(); ++x) {
      if (qAlpha(row[x]) != 255)
        return false;
    }
  }
  return true;
}

}  // namespace

// QApplication deletes its old style when a new one is set, so the pointer is fetched at each
// call; Look keeps the address only for comparison.
QStyle* ScrollBarPictureStyle::Base() {
  return QApplication::style();
}

// Anything a bar's drawing comes to depend on must be added both here and to Look, or a stale
// picture would go on being shown. The palette is represented by its cache key, and generation_
// makes the look differ after Forget even when the option is identical.
ScrollBarPictureStyle::Look ScrollBarPictureStyle::LookOf(const QStyleOptionSlider& bar,
                                                          qreal pixel_ratio) const {
  return Look{.generation = generation_,
              .base = Base(),
              .pixel_ratio = pixel_ratio,
              .rect = bar.rect,
              .state = bar.state,
              .direction = bar.direction,
              .palette = bar.palette.cacheKey(),
              .sub_controls = bar.subControls,
              .active_sub_controls = bar.activeSubControls,
              .orientation = bar.orientation,
              .minimum = bar.minimum,
              .maximum = bar.maximum,
              .position = bar.sliderPosition,
              .value = bar.sliderValue,
              .single_step = bar.singleStep,
              .page_step = bar.pageStep,
              .upside_down = bar.upsideDown};
}

void ScrollBarPictureStyle::MakePicture(const QStyleOptionSlider& bar, qreal pixel_ratio,
                                        const QWidget* widget) const {
  // The image is sized in device pixels: a bar of 16 by 200 at ratio 2 gets 32 by 400.
  picture_ = QImage(bar.rect.size() * pixel_ratio, QImage::Format_ARGB32_Premultiplied);
  picture_.setDevicePixelRatio(pixel_ratio);
  // A new QImage has uninitialised pixels. Clearing them to transparent also lets IsOpaque notice
  // any spot the style leaves unpainted.
  picture_.fill(Qt::transparent);
  QPainter painter(&picture_);
  // The option's rectangle may start away from the origin; a bar at (300, 0) is moved to (0, 0) of
  // the image.
  painter.translate(-bar.rect.topLeft());
  Base()->drawComplexControl(CC_ScrollBar, &bar, &painter, widget);
  painter.end();
  // Styles paint a bar edge to edge, and an opaque picture draws by copying
  // its rows. A see-through bar is drawn as it stands every time: blended
  // twice, through its picture, it would differ in the last bit, and the
  // raster engine hands a blend of that many rows to its thread pool, which
  // costs more than drawing the bar.
  if (IsOpaque(picture_)) {
    // With every alpha at 255 the premultiplied colours equal the plain ones, so dropping the
    // alpha loses nothing.
    picture_.convertTo(QImage::Format_RGB32);
  } else {
    picture_ = QImage();
  }
  ++pictures_made_;
}

void ScrollBarPictureStyle::drawComplexControl(ComplexControl control,
                                               const QStyleOptionComplex* option, QPainter* painter,
                                               const QWidget* widget) const {
  const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
  if (control == CC_ScrollBar && bar != nullptr && ShowsPicturesExactly(*painter)) {
    const qreal ratio = painter->device()->devicePixelRatio();
    const Look look = LookOf(*bar, ratio);
    // painted_ is empty before the first drawing, and an empty optional differs from any look, so
    // that drawing makes a picture.
    if (painted_ != look) {
      MakePicture(*bar, ratio, widget);
      // Recorded for a see-through bar too, so later drawings with the same look go straight to
      // the style without another attempt.
      painted_ = look;
    }
    if (!picture_.isNull()) {
      painter->drawImage(bar->rect.topLeft(), picture_);
      return;
    }
  }
  Base()->drawComplexControl(control, option, painter, widget);
}

void ScrollBarPictureStyle::polish(QWidget* widget) {
  Base()->polish(widget);
}

void ScrollBarPictureStyle::unpolish(QWidget* widget) {
  Base()->unpolish(widget);
}

void ScrollBarPictureStyle::polish(QApplication* application) {
  Base()->polish(application);
}

void ScrollBarPictureStyle::unpolish(QApplication* application) {
  Base()->unpolish(application);
}

void ScrollBarPictureStyle::polish(QPalette& palette) {
  Base()->polish(palette);
}

// QStyle has its own default for this and the other item methods, so without these overrides the
// code would still compile but bypass the application's style.
QRect ScrollBarPictureStyle::itemTextRect(const QFontMetrics& metrics, const QRect& rect, int flags,
                                          bool enabled, const QString& text) const {
  return Base()->itemTextRect(metrics, rect, flags, enabled, text);
}

QRect ScrollBarPictureStyle::itemPixmapRect(const QRect& rect, int flags,
                                            const QPixmap& pixmap) const {
  return Base()->itemPixmapRect(rect, flags, pixmap);
}

void ScrollBarPictureStyle::drawItemText(QPainter* painter, const QRect& rect, int flags,
                                         const QPalette& palette, bool enabled, const QString& text,
                                         QPalette::ColorRole role) const {
  Base()->drawItemText(painter, rect, flags, palette, enabled, text, role);
}

void ScrollBarPictureStyle::drawItemPixmap(QPainter* painter, const QRect& rect, int alignment,
                                           const QPixmap& pixmap) const {
  Base()->drawItemPixmap(painter, rect, alignment, pixmap);
}

QPalette ScrollBarPictureStyle::standardPalette() const {
  return Base()->standardPalette();
}

void ScrollBarPictureStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                          QPainter* painter, const QWidget* widget) const {
  Base()->drawPrimitive(element, option, painter, widget);
}

void ScrollBarPictureStyle::drawControl(ControlElement element, const QStyleOption* option,
                                        QPainter* painter, const QWidget* widget) const {
  Base()->drawControl(element, option, painter, widget);
}

QRect ScrollBarPictureStyle::subElementRect(SubElement element, const QStyleOption* option,
                                            const QWidget* widget) const {
  return Base()->subElementRect(element, option, widget);
}

// Hit testing and part rectangles come from the same style that draws the picture, so the parts
// under the mouse match those shown.
QStyle::SubControl ScrollBarPictureStyle::hitTestComplexControl(ComplexControl control,
                                                                const QStyleOptionComplex* option,
                                                                const QPoint& point,
                                                                const QWidget* widget) const {
  return Base()->hitTestComplexControl(control, option, point, widget);
}

QRect ScrollBarPictureStyle::subControlRect(ComplexControl control,
                                            const QStyleOptionComplex* option,
                                            SubControl sub_control, const QWidget* widget) const {
  return Base()->subControlRect(control, option, sub_control, widget);
}

int ScrollBarPictureStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                       const QWidget* widget) const {
  return Base()->pixelMetric(metric, option, widget);
}

QSize ScrollBarPictureStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                              const QSize& size, const QWidget* widget) const {
  return Base()->sizeFromContents(type, option, size, widget);
}

// Some hints answer through return_data as well as the result, so it is handed on for the style to
// fill.
int ScrollBarPictureStyle::styleHint(StyleHint hint, const QStyleOption* option,
                                     const QWidget* widget, QStyleHintReturn* return_data) const {
  return Base()->styleHint(hint, option, widget, return_data);
}

QPixmap ScrollBarPictureStyle::standardPixmap(StandardPixmap pixmap, const QStyleOption* option,
                                              const QWidget* widget) const {
  return Base()->standardPixmap(pixmap, option, widget);
}

QIcon ScrollBarPictureStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                          const QWidget* widget) const {
  return Base()->standardIcon(icon, option, widget);
}

QPixmap ScrollBarPictureStyle::generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap,
                                                   const QStyleOption* option) const {
  return Base()->generatedIconPixmap(mode, pixmap, option);
}

int ScrollBarPictureStyle::layoutSpacing(QSizePolicy::ControlType control1,
                                         QSizePolicy::ControlType control2,
                                         Qt::Orientation orientation, const QStyleOption* option,
                                         const QWidget* widget) const {
  return Base()->layoutSpacing(control1, control2, orientation, option, widget);
}

}  // namespace ui
