// The command pictograms: every button of every toolbar, and every item of
// the buttons' drop-down menus, shows a drawing of ours (or the desktop
// theme's icon for the same action), never a made-up letter tile; the camera
// windows' toolbars show the camera meaning of the numbers they share with the
// image windows; each drawing is drawn anew at each size and scale.
#include <gtest/gtest.h>

#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QSvgRenderer>
#include <QToolBar>
#include <QToolButton>

#include "ui/framework/command_bars.h"
#include "ui/framework/command_target.h"
#include "ui/resources/artwork.h"
#include "ui/resources/menu_tables.h"
#include "ui/resources/resource_ids.h"
#include "ui/resources/toolbar_tables.h"

namespace ui::res {
namespace {

constexpr UINT kToolBars[] = {IDR_MAINFRAME, IDR_MEASURE_BAR, IDR_IMAGE_BAR, IDR_CAMERA_BAR,
                              IDR_DSCAMERA_BAR};

// Commands that show no picture of their own: the zoom box is a control, and
// the calibration list's one item is replaced by the calibrations' names.
bool ShowsNoPicture(UINT toolbar, UINT id) {
  return id == 32993 || (toolbar == IDR_MEASURE_BAR && id == 32994);
}

struct Shown {
  UINT toolbar;
  UINT id;
};

// Every command a toolbar shows: its buttons and their drop-downs' items.
std::vector<Shown> ShownCommands() {
  std::vector<Shown> shown;
  std::function<void(UINT, const std::vector<MenuItem>&)> items = [&](UINT bar, const auto& list) {
    for (const auto& item : list) {
      if (item.IsPopup())
        items(bar, item.items);
      else if (item.id != 0)
        shown.push_back({bar, item.id});
    }
  };
  for (UINT bar : kToolBars) {
    for (const auto& button : *FindToolBar(bar)) {
      if (button.id == 0)
        continue;
      shown.push_back({bar, button.id});
      if (button.drop_down_menu != 0)
        items(bar, *FindMenu(button.drop_down_menu));
    }
  }
  return shown;
}

QImage Rendered(const QString& file, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  QSvgRenderer(file).render(&painter);
  painter.end();
  return image;
}

int DrawnPixels(const QImage& image) {
  int drawn = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x)
      drawn += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
  }
  return drawn;
}

TEST(Pictograms, EveryCommandOnAToolBarOrItsDropDownsShowsOurDrawing) {
  for (const auto& [bar, id] : ShownCommands()) {
    if (ShowsNoPicture(bar, id))
      continue;
    SCOPED_TRACE(testing::Message() << "toolbar " << bar << " command " << id);
    const QString file = CommandIconFile(id, bar);
    ASSERT_FALSE(file.isEmpty()) << "no drawing";
    ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
    ASSERT_TRUE(QSvgRenderer(file).isValid()) << file.toStdString();
    const QImage drawing = Rendered(file, 16);
    // Something drawn, and not a filled tile: a pictogram leaves room around it.
    const int drawn = DrawnPixels(drawing);
    EXPECT_GT(drawn, 16);
    EXPECT_LT(drawn, 16 * 16);
    // The icon the bars take is that drawing (no desktop theme here).
    const QImage shown =
        CommandIcon(id, bar).pixmap(16, 16).toImage().convertToFormat(drawing.format());
    EXPECT_EQ(shown, drawing);
  }
}

TEST(Pictograms, IconsAreDrawnAtEachSizeAndAtScaleTwo) {
  const QString file = CommandIconFile(32961);
  const QIcon icon = CommandIcon(32961);
  for (int size : {16, 24, 32}) {
    const QImage drawn = Rendered(file, size);
    EXPECT_EQ(icon.pixmap(size, size).toImage().convertToFormat(drawn.format()), drawn) << size;
    // A screen at scale 2 gets the drawing at twice the size, not an enlarged
    // copy of the small one.
    const QPixmap sharp = icon.pixmap(QSize(size, size), 2.0);
    EXPECT_EQ(sharp.size(), QSize(2 * size, 2 * size)) << size;
    EXPECT_EQ(sharp.toImage().convertToFormat(drawn.format()), Rendered(file, 2 * size)) << size;
  }
}

TEST(Pictograms, CameraToolBarsShowTheCameraMeaningOfSharedNumbers) {
  // The numbers the camera windows give to commands of their own, and the
  // image windows' command of the same number.
  const struct {
    UINT camera_bar;
    UINT id;
    const char* camera;
    const char* image;
  } cases[] = {
      {IDR_CAMERA_BAR, 32997, "white-balance-area", "measure-circle-diameter"},
      {IDR_CAMERA_BAR, 32998, "black-balance-quick", "measure-circle-concentric"},
      {IDR_CAMERA_BAR, 32995, "white-balance-quick", "measure-parallel"},
      {IDR_CAMERA_BAR, 32985, "view-fullscreen", "measure-arc"},
      {IDR_DSCAMERA_BAR, 33003, "camera-bin", ""},
      {IDR_DSCAMERA_BAR, 33004, "camera-device-settings", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CommandIconFile(c.id, c.camera_bar),
              QStringLiteral(":/icons/%1.svg").arg(QLatin1String(c.camera)))
        << c.id;
    const QString image = CommandIconFile(c.id, 0);
    EXPECT_EQ(image,
              *c.image ? QStringLiteral(":/icons/%1.svg").arg(QLatin1String(c.image)) : QString())
        << c.id;
  }
}

class NoRoute : public CommandTarget {};

// A camera window's bars built from the tables: the white balance button's
// drop-down shows the balance pictures, though the image windows' measure
// tools have the same numbers.
TEST(Pictograms, ACameraWindowsDropDownShowsTheCamerasPictures) {
  QMainWindow frame;
  NoRoute route;
  CommandBars bars(frame, route);
  ASSERT_NE(bars.AddToolBar(IDR_CAMERA_BAR, QStringLiteral("Camera")), nullptr);
  auto* button = qobject_cast<QToolButton*>(bars.ToolBarWidget(IDR_CAMERA_BAR, 1261));
  ASSERT_NE(button, nullptr);
  ASSERT_NE(button->menu(), nullptr);
  int checked = 0;
  for (QAction* item : button->menu()->actions()) {
    const UINT id = item->data().toUInt();
    if (id == 0)
      continue;
    const QImage expected = Rendered(CommandIconFile(id, IDR_CAMERA_BAR), 16);
    EXPECT_EQ(item->icon().pixmap(16, 16).toImage().convertToFormat(expected.format()), expected)
        << id;
    ++checked;
  }
  EXPECT_EQ(checked, 4);
}

TEST(Pictograms, TheHistogramTogglesAreChannelSwatchesNotDialogSigns) {
  const QImage ok = Icon(155).pixmap(16, 16).toImage();
  const QImage cancel = Icon(154).pixmap(16, 16).toImage();
  const QImage more = Icon(156).pixmap(16, 16).toImage();
  for (UINT swatch : {157u, 158u, 159u, 160u}) {
    const QImage image = Icon(swatch).pixmap(16, 16).toImage();
    ASSERT_FALSE(image.isNull()) << swatch;
    EXPECT_NE(image, ok) << swatch;
    EXPECT_NE(image, cancel) << swatch;
    EXPECT_NE(image, more) << swatch;
  }
}

// A sheet of every toolbar picture at 16 and 32 pixels, for a person to look
// at (kept in the test's folder).
TEST(Pictograms, ASheetOfEveryToolBarPictureIsSaved) {
  const std::vector<Shown> shown = ShownCommands();
  const int columns = 8;
  const int cell = 56;
  const int rows = static_cast<int>((shown.size() + columns - 1) / columns);
  QImage sheet(columns * cell, rows * cell, QImage::Format_RGB32);
  sheet.fill(QColor(240, 240, 240));
  QPainter painter(&sheet);
  int i = 0;
  for (const auto& [bar, id] : shown) {
    const QPoint at((i % columns) * cell + 4, (i / columns) * cell + 4);
    const QIcon icon = CommandIcon(id, bar);
    painter.drawPixmap(at, icon.pixmap(16, 16));
    painter.drawPixmap(at + QPoint(18, 0), icon.pixmap(32, 32));
    ++i;
  }
  painter.end();
  EXPECT_TRUE(sheet.save(QStringLiteral("orvex_pictograms.png")));
}

}  // namespace
}  // namespace ui::res
