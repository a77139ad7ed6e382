// The application's style, with a scroll bar drawn from a picture of it: the
// picture is drawn by the application's style once and shown again while the
// bar's style option (value, range, steps, size, state, hovered and pressed
// parts, palette), the pixel ratio and the application's style stay the
// same. Everything else, a see-through bar, and a bar drawn through a painter
// that scales, fades or blends go to the application's style as it stands at
// each call.
//
// One style serves one bar (it keeps one picture) and must outlive it; the
// bar owns it (CachedScrollBar).
//
// It forwards to the application's style itself rather than being a
// QProxyStyle: a proxy takes ownership of the style it is given, so it cannot
// be given the application's, and without one it makes a second style of its
// own that would not follow a change of the application's.
#pragma once

#include <QImage>
#include <QStyle>
#include <cstdint>
#include <optional>

class QStyleOptionSlider;

namespace ui {

class ScrollBarPictureStyle : public QStyle {
 public:
  // Something that is not in the style option may have changed the bar's
  // look (an event it received): the next drawing makes the picture again.
  void Forget() { ++generation_; }
  int PicturesMade() const { return pictures_made_; }

  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget = nullptr) const override;

  // The rest is the application's style.
  void polish(QWidget* widget) override;
  void unpolish(QWidget* widget) override;
  void polish(QApplication* application) override;
  void unpolish(QApplication* application) override;
  void polish(QPalette& palette) override;
  QRect itemTextRect(const QFontMetrics& metrics, const QRect& rect, int flags, bool enabled,
                     const QString& text) const override;
  QRect itemPixmapRect(const QRect& rect, int flags, const QPixmap& pixmap) const override;
  void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                    bool enabled, const QString& text,
                    QPalette::ColorRole role = QPalette::NoRole) const override;
  void drawItemPixmap(QPainter* painter, const QRect& rect, int alignment,
                      const QPixmap& pixmap) const override;
  QPalette standardPalette() const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
  QRect subElementRect(SubElement element, const QStyleOption* option,
                       const QWidget* widget = nullptr) const override;
  SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                   const QPoint& point,
                                   const QWidget* widget = nullptr) const override;
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                       SubControl sub_control, const QWidget* widget = nullptr) const override;
  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget = nullptr) const override;
  int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                const QWidget* widget = nullptr,
                QStyleHintReturn* return_data = nullptr) const override;
  QPixmap standardPixmap(StandardPixmap pixmap, const QStyleOption* option = nullptr,
                         const QWidget* widget = nullptr) const override;
  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
  QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap,
                              const QStyleOption* option) const override;
  int layoutSpacing(QSizePolicy::ControlType control1, QSizePolicy::ControlType control2,
                    Qt::Orientation orientation, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

 private:
  // What the picture was drawn from.
  struct Look {
    std::uint64_t generation = 0;
    const QStyle* base = nullptr;
    qreal pixel_ratio = 1;
    QRect rect;
    QStyle::State state;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    qint64 palette = 0;
    QStyle::SubControls sub_controls;
    QStyle::SubControls active_sub_controls;
    Qt::Orientation orientation = Qt::Horizontal;
    int minimum = 0;
    int maximum = 0;
    int position = 0;
    int value = 0;
    int single_step = 0;
    int page_step = 0;
    bool upside_down = false;
    bool operator==(const Look&) const = default;
  };

  static QStyle* Base();
  Look LookOf(const QStyleOptionSlider& bar, qreal pixel_ratio) const;
  // The picture of the bar, or none when the bar is see-through.
  void MakePicture(const QStyleOptionSlider& bar, qreal pixel_ratio, const QWidget* widget) const;

  std::uint64_t generation_ = 0;
  mutable std::optional<Look> painted_;
  mutable QImage picture_;  // null: the bar is drawn as it stands
  mutable int pictures_made_ = 0;
};

}  // namespace ui
