// The cached scroll bar against the plain one: after every change a user or
// the view can make, both paint the same pixels, and a repaint with nothing
// changed does not make the picture again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <functional>

#include "gui_test_util.h"
#include "ui/framework/cached_scroll_bar.h"

namespace ui {
namespace {

// The plain bar, with its style option at hand to find its parts.
class PlainBar : public QScrollBar {
 public:
  using QScrollBar::QScrollBar;
  // The option is filled from the bar's present value, range and size, so the point is only good
  // until the next change. A subclass is needed because initStyleOption is protected in
  // QScrollBar.
  QPoint CenterOf(QStyle::SubControl part) {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, part, this).center();
  }
};

// Paints the bar into an image at once, without waiting for a paint event. With a pixel ratio of
// 2, a bar 300 wide gives an image of 600 pixels, yet the bar still paints in its own 300 units
// because the ratio is set before rendering.
QImage Shot(QScrollBar& bar, int pixel_ratio = 1) {
  QImage shot(bar.size() * pixel_ratio, QImage::Format_ARGB32_Premultiplied);
  shot.setDevicePixelRatio(pixel_ratio);
  // A new QImage holds undefined pixels, so without this fill two shots could differ wherever a
  // bar leaves the image bare.
  shot.fill(QColor(40, 90, 160));  // what lies under the bar in the view
  bar.render(&shot);
  return shot;
}

// The set of held buttons is the one after the event, as Qt has it: empty on a release, the left
// button otherwise. The event is delivered before the call returns.
void Send(QScrollBar& bar, QEvent::Type type, QPoint at) {
  QMouseEvent mouse(type, at, bar.mapToGlobal(at), Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(&bar, &mouse);
}

void Hover(QScrollBar& bar, QEvent::Type type, QPoint at) {
  QHoverEvent hover(type, at, bar.mapToGlobal(at), QPoint(-1, -1));
  QCoreApplication::sendEvent(&bar, &hover);
}

// The same change is applied to both bars with the same two points; steps that need no point
// ignore them.
struct Step {
  const char* name;
  std::function<void(QScrollBar& bar, QPoint slider, QPoint page)> change;
  bool changes_look;  // the plain bar's pixels differ from the step before
};

TEST(CachedScrollBar, PaintsAsThePlainBarThroughEveryChangeOfState) {
  PlainBar plain(Qt::Horizontal);
  CachedScrollBar cached(Qt::Horizontal);
  // One thickness serves both bars, so their images have the same size and can be compared at all.
  const int thickness = plain.sizeHint().height();
  for (QScrollBar* bar : {static_cast<QScrollBar*>(&plain), static_cast<QScrollBar*>(&cached)}) {
    bar->setRange(0, 1000);
    bar->setPageStep(100);
    bar->resize(300, thickness);
    bar->show();
  }
  ASSERT_TRUE(test::PumpUntil([&] { return plain.isVisible() && cached.isVisible(); }));

  // The steps build on each other, so their order matters. The value 1000 set at the end of the
  // range 0 to 1000 is still there when the range grows to 5000, which puts the slider a fifth of
  // the way along. A step marked false still has to match between the bars; only the check against
  // the previous picture is skipped.
  const Step steps[] = {
      {"value at the start", [](QScrollBar&, QPoint, QPoint) {}, false},
      {"value in the middle", [](QScrollBar& bar, QPoint, QPoint) { bar.setValue(500); }, true},
      {"value at the end", [](QScrollBar& bar, QPoint, QPoint) { bar.setValue(1000); }, true},
      {"wider", [](QScrollBar& bar, QPoint, QPoint) { bar.resize(420, bar.height()); }, true},
      {"longer range", [](QScrollBar& bar, QPoint, QPoint) { bar.setRange(0, 5000); }, true},
      {"mouse enters",
       [](QScrollBar& bar, QPoint slider, QPoint) {
         // The events are sent by hand, so the attribute that Qt would otherwise keep is set by
         // hand too. The style option takes its mouse-over state from it, while the hover event
         // tells the bar which part lies under the pointer.
         bar.setAttribute(Qt::WA_UnderMouse);
         QEvent enter(QEvent::Enter);
         QCoreApplication::sendEvent(&bar, &enter);
         Hover(bar, QEvent::HoverEnter, slider);
       },
       true},
      {"slider pressed",
       [](QScrollBar& bar, QPoint slider, QPoint) { Send(bar, QEvent::MouseButtonPress, slider); },
       true},
      {"slider dragged",
       [](QScrollBar& bar, QPoint slider, QPoint) {
         Send(bar, QEvent::MouseMove, slider - QPoint(30, 0));
       },
       true},
      {"slider released",
       [](QScrollBar& bar, QPoint slider, QPoint) {
         // The centre is measured afresh before each step, so these 30 pixels count from where the
         // drag has left the slider, not from where it was pressed.
         Send(bar, QEvent::MouseButtonRelease, slider - QPoint(30, 0));
       },
       true},
      {"page pressed",
       [](QScrollBar& bar, QPoint, QPoint page) { Send(bar, QEvent::MouseButtonPress, page); },
       true},
      {"page released",
       [](QScrollBar& bar, QPoint, QPoint page) { Send(bar, QEvent::MouseButtonRelease, page); },
       false},
      {"mouse leaves",
       [](QScrollBar& bar, QPoint, QPoint) {
         Hover(bar, QEvent::HoverLeave, QPoint(-1, -1));
         bar.setAttribute(Qt::WA_UnderMouse, false);
         QEvent leave(QEvent::Leave);
         QCoreApplication::sendEvent(&bar, &leave);
       },
       false},
      {"disabled", [](QScrollBar& bar, QPoint, QPoint) { bar.setEnabled(false); }, true},
      {"enabled again", [](QScrollBar& bar, QPoint, QPoint) { bar.setEnabled(true); }, true},
      {"another palette",
       [](QScrollBar& bar, QPoint, QPoint) {
         // Starting from the bar's own palette leaves its other colours as they were.
         QPalette palette = bar.palette();
         palette.setColor(QPalette::Button, QColor(200, 60, 60));
         palette.setColor(QPalette::Window, QColor(60, 200, 60));
         bar.setPalette(palette);
       },
       true},
      {"right to left",
       [](QScrollBar& bar, QPoint, QPoint) { bar.setLayoutDirection(Qt::RightToLeft); }, true},
      {"vertical",
       [](QScrollBar& bar, QPoint, QPoint) {
         bar.setOrientation(Qt::Vertical);
         // The old height was the bar's thickness and now becomes its width: 420 by the thickness
         // turns into the thickness by 260.
         bar.resize(bar.height(), 260);
       },
       true},
      {"vertical, value at the start", [](QScrollBar& bar, QPoint, QPoint) { bar.setValue(0); },
       true},
      {"vertical and short", [](QScrollBar& bar, QPoint, QPoint) { bar.resize(bar.width(), 40); },
       true},
  };

  QImage before = Shot(plain);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // Both bars are pressed where the plain one has its parts now.
    const QPoint slider = plain.CenterOf(QStyle::SC_ScrollBarSlider);
    const QPoint page = plain.CenterOf(QStyle::SC_ScrollBarSubPage);
    // The points must be taken before this call, since the change may move the very parts they
    // were measured from.
    step.change(plain, slider, page);
    step.change(cached, slider, page);
    // Once the values part, every later comparison would fail for that reason alone, so the test
    // stops here.
    ASSERT_EQ(plain.value(), cached.value());
    const QImage expected = Shot(plain);
    EXPECT_EQ(Shot(cached), expected);
    // A widget rendered into an image of twice its pixels, as for a print.
    EXPECT_EQ(Shot(cached, 2), Shot(plain, 2));
    if (step.changes_look) {
      EXPECT_NE(expected, before) << "the step does not show, so it proves nothing";
    }
    // Each step is held against the one just before it, not against the first picture.
    before = expected;
  }
}

TEST(CachedScrollBar, MakesItsPictureAgainOnlyWhenSomethingChanged) {
  CachedScrollBar bar(Qt::Vertical);
  bar.setRange(0, 1000);
  bar.resize(bar.sizeHint().width(), 300);
  Shot(bar);
  // The first count is noted rather than fixed at one; what matters is that it stays still over
  // two more shots and then grows by exactly one for a new value.
  const int made = bar.PicturesMade();
  EXPECT_GE(made, 1);
  Shot(bar);
  Shot(bar);
  EXPECT_EQ(bar.PicturesMade(), made) << "a repaint with nothing changed";

  bar.setValue(10);
  Shot(bar);
  EXPECT_EQ(bar.PicturesMade(), made + 1);
}

// A style that draws its bars see-through: a tinted groove and slider over
// whatever lies under the bar.
class GlassStyle : public QProxyStyle {
 public:
  // The proxy style takes ownership of the Fusion style made here.
  GlassStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget) const override {
    if (control != CC_ScrollBar) {
      QProxyStyle::drawComplexControl(control, option, painter, widget);
      return;
    }
    // With an alpha of 70 out of 255 the fill colour from Shot shows through. A cached picture
    // that kept an opaque background, or blended the groove twice, would give other pixels.
    painter->fillRect(option->rect, QColor(200, 30, 30, 70));
    painter->fillRect(subControlRect(control, option, SC_ScrollBarSlider, widget),
                      QColor(20, 20, 200, 150));
  }
};

// The application's style for one test, the one before restored after it.
class ApplicationStyle {
 public:
  // The name is kept, not the pointer, because setStyle deletes the style it replaces. The name
  // must therefore be read before the new style goes in, and the application then owns the new
  // one.
  explicit ApplicationStyle(QStyle* style) : before_(QApplication::style()->name()) {
    QApplication::setStyle(style);
  }
  ~ApplicationStyle() { QApplication::setStyle(before_); }
  ApplicationStyle(const ApplicationStyle&) = delete;
  ApplicationStyle& operator=(const ApplicationStyle&) = delete;

 private:
  QString before_;
};

TEST(CachedScrollBar, ShowsWhatLiesUnderASeeThroughBar) {
  // Declared first, so it is destroyed last: the old style comes back only after both bars are
  // gone.
  ApplicationStyle glass(new GlassStyle);
  PlainBar plain(Qt::Vertical);
  CachedScrollBar cached(Qt::Vertical);
  for (QScrollBar* bar : {static_cast<QScrollBar*>(&plain), static_cast<QScrollBar*>(&cached)}) {
    bar->setRange(0, 100);
    bar->resize(16, 200);
  }
  EXPECT_EQ(Shot(cached), Shot(plain));
  cached.setValue(60);
  plain.setValue(60);
  EXPECT_EQ(Shot(cached), Shot(plain));
}

}  // namespace
}  // namespace ui
