// Starts Orvex on a real X server (Xvfb), saves a picture of the main window
// as the X server drew it, and checks that the parts of the frame are where
// they belong: the menu bar, then the toolbars at the top, the "Folder" pane on
// the left, the start page's tab over the documents, the status bar at the
// bottom.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QMdiArea>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>

#include "app/main_frame.h"
#include "app/qvview_app.h"
#include "tests/ui/gui_test_util.h"
#include "ui/framework/scripted_dialog_service.h"

namespace {

class NoCamera : public CameraLibrary {
 public:
  int ReflashCamera() override { return 1; }
  CameraIdInfo GetCameraID() override { return {0, -1, "Unknow Device"}; }
  int SetCamera(int) override { return 1; }
};

// How many different colours a part of the picture has: drawn parts have
// many, an empty area one.
int Colours(const QImage& image, const QRect& area) {
  QSet<QRgb> colours;
  const QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x)
      colours.insert(image.pixel(x, y));
  }
  return static_cast<int>(colours.size());
}

QRect InFrame(const QWidget* widget, const QWidget* frame) {
  return QRect(widget->mapTo(frame, QPoint(0, 0)), widget->size());
}

TEST(Screenshot, TheMainWindowShowsItsPartsWhereTheyBelong) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
      << "run under xvfb-run: this test needs an X server";
  ui::ScopedDialogService dialogs(std::make_unique<ui::ScriptedDialogService>());
  CQvViewApp app;
  app.SetCameraLibrary(std::make_unique<NoCamera>());
  ASSERT_TRUE(app.InitInstance({}));
  CMainFrame* frame = app.MainFrame();
  ASSERT_TRUE(ui::test::PumpUntil([&] { return frame->isVisible() && frame->FolderTree(); }));
  ui::test::PumpUntil([] { return false; }, 500);

  const QPixmap shot = frame->screen()->grabWindow(frame->winId());
  ASSERT_FALSE(shot.isNull());
  ASSERT_TRUE(shot.save(QStringLiteral("orvex_main_window.png")));
  const QImage image = shot.toImage();
  ASSERT_EQ(image.size(), frame->size());

  const QRect menu = InFrame(frame->menuBar(), frame);
  const QRect standard = InFrame(frame->StandardBar(), frame);
  const QRect measure = InFrame(frame->MeasureBar(), frame);
  const QRect folder = InFrame(frame->FolderPane(), frame);
  const QRect documents = InFrame(&frame->MdiArea(), frame);
  const QRect status = InFrame(frame->statusBar(), frame);
  auto* tabs = frame->MdiArea().findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->count(), 1);
  EXPECT_EQ(tabs->tabText(0), QStringLiteral("Start Page"));
  const QRect tab = InFrame(tabs, frame);

  // Menu bar on top, the two toolbars in one row under it, "Measure" right of
  // "Standard".
  EXPECT_EQ(menu.top(), 0);
  EXPECT_GE(standard.top(), menu.bottom());
  EXPECT_EQ(measure.top(), standard.top());
  EXPECT_GE(measure.left(), standard.right());
  // The pane on the left under the bars, the documents to its right, the
  // start page's tab at the top of the documents, the status bar at the bottom.
  EXPECT_LE(folder.left(), 2);
  EXPECT_GE(folder.top(), standard.bottom());
  EXPECT_GE(documents.left(), folder.right());
  EXPECT_LE(tab.top() - documents.top(), 2);
  EXPECT_GE(tab.left(), documents.left());
  EXPECT_EQ(status.bottom(), frame->height() - 1);
  EXPECT_GE(status.top(), folder.bottom());
  EXPECT_GE(status.top(), documents.bottom());

  // And the picture shows them: icons, the pane's title and tree, the tab's
  // text, the status text.
  EXPECT_GT(Colours(image, standard), 8);
  EXPECT_GT(Colours(image, measure), 8);
  EXPECT_GT(Colours(image, folder), 3);
  EXPECT_GT(Colours(image, tab), 3);
  EXPECT_GT(Colours(image, status), 3);

  frame->close();
  ui::test::Pump();
}

}  // namespace

int main(int argc, char** argv) {
  // This test draws on the X server that xvfb-run started.
  if (!qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication qt_app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
