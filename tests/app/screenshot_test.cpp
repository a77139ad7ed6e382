// Starts Orvex on a real X server (Xvfb), saves pictures of its windows as
// the X server drew them, and checks that the parts are where they belong:
// the menu bar, then the toolbars at the top, the "Folder" pane on the left,
// the start page's tab over the documents; with a photo named on the command
// line, the photo in its tab and the status bar at the bottom; a picture with
// its two rulers; the "Capture" dialog with "Desktop" first; the zoom keys
// pressed through the X server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMdiArea>
#include <QMenuBar>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>

#include "app/child_frame.h"
#include "app/image_document_classes.h"
#include "app/main_frame.h"
#include "app/qvview_app.h"
#include "app/window_capture_dlg.h"
#include "app/x11_desktop_windows.h"
#include "imagekit/ximage.h"
#include "imaging/widgets/qvview_doc.h"
#include "tests/ui/gui_test_util.h"
#include "tests/ui/screenshot_util.h"
#include "ui/framework/scripted_dialog_service.h"

namespace {

class NoCamera : public CameraLibrary {
 public:
  int ReflashCamera() override { return 1; }
  CameraIdInfo GetCameraID() override { return {0, -1, "Unknow Device"}; }
  int SetCamera(int) override { return 1; }
};

using ui::test::Colours;
using ui::test::InFrame;

// Starts Orvex as main() does, without a camera or the splash.
bool StartOrvex(CQvViewApp& app, const QStringList& arguments = {}) {
  app.SetDocumentClasses(app::ImageDocumentClasses(app.DocumentHost()));
  app.SetCameraLibrary(std::make_unique<NoCamera>());
  return app.InitInstance(QStringList{QStringLiteral("/nosplash")} + arguments);
}

TEST(Screenshot, TheMainWindowShowsItsPartsWhereTheyBelong) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
      << "run under xvfb-run: this test needs an X server";
  ui::ScopedDialogService dialogs(std::make_unique<ui::ScriptedDialogService>());
  CQvViewApp app;
  ASSERT_TRUE(StartOrvex(app));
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
  // start page's tab at the top of the documents. The start page keeps the
  // status bar hidden (a picture's view shows it, see below) but for the
  // start's word that there is no camera.
  EXPECT_LE(folder.left(), 2);
  EXPECT_GE(folder.top(), standard.bottom());
  EXPECT_GE(documents.left(), folder.right());
  EXPECT_LE(tab.top() - documents.top(), 2);
  EXPECT_GE(tab.left(), documents.left());
  EXPECT_EQ(frame->statusBar()->currentMessage(), QStringLiteral("No Camera!"));
  frame->statusBar()->clearMessage();
  EXPECT_FALSE(frame->statusBar()->isVisible());

  // And the picture shows them: icons, the pane's title and tree, the tab's
  // text.
  EXPECT_GT(Colours(image, standard), 8);
  EXPECT_GT(Colours(image, measure), 8);
  EXPECT_GT(Colours(image, folder), 3);
  EXPECT_GT(Colours(image, tab), 3);

  frame->close();
  ui::test::Pump();
}

// "Orvex photo.jpg": the photo opens in its own tab at 100 %, the status bar
// gives its size, format and reading time.
TEST(Screenshot, APhotoNamedOnTheCommandLineOpensAtOneHundredPercent) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  // A 2592 x 1944 photo like the colour camera's: a smooth ramp with a dark
  // border of 32 pixels left and top, so the top-left corner is easy to find
  // on the screen.
  CxImage photo(2592, 1944, 24);
  for (long y = 0; y < 1944; ++y) {
    for (long x = 0; x < 2592; ++x) {
      const bool border = x < 32 || y >= 1944 - 32;
      photo.SetPixelColor(
          x, y,
          border ? RGBQUAD{20, 20, 20, 0}
                 : RGBQUAD{static_cast<BYTE>(x / 11), static_cast<BYTE>(y / 8), 200, 0});
    }
  }
  const QString path = QDir::current().filePath(QStringLiteral("photo.jpg"));
  ASSERT_TRUE(photo.Save(QFile::encodeName(path).constData(), CXIMAGE_FORMAT_JPG));

  ui::ScopedDialogService dialogs(std::make_unique<ui::ScriptedDialogService>());
  CQvViewApp app;
  ASSERT_TRUE(StartOrvex(app, {path}));
  CMainFrame* frame = app.MainFrame();
  ASSERT_TRUE(ui::test::PumpUntil([&] { return frame->isVisible(); }));
  ui::test::PumpUntil([] { return false; }, 500);

  auto* tabs = frame->MdiArea().findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QStringLiteral("photo.jpg"));
  auto* zoom = qobject_cast<QComboBox*>(frame->StandardBar()->findChild<QComboBox*>());
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(zoom->currentText(), QStringLiteral("100%"));
  EXPECT_TRUE(frame->statusBar()->isVisible());
  EXPECT_EQ(frame->GetPaneText(4), QStringLiteral("(2592x1944x24)"));
  EXPECT_EQ(frame->GetPaneText(3), QStringLiteral("JPG"));
  EXPECT_TRUE(frame->GetPaneText(2).startsWith(QStringLiteral("Time (s): ")));

  const QPixmap shot = frame->screen()->grabWindow(frame->winId());
  ASSERT_TRUE(shot.save(QStringLiteral("orvex_photo.png")));
  const QImage image = shot.toImage();
  // The photo is larger than its tab: at 100 % its top-left corner sits in
  // the view's top-left corner, pixel for pixel.
  ui::View* view = frame->GetActiveView();
  ASSERT_NE(view, nullptr);
  const QPoint corner = view->mapTo(frame, QPoint(0, 0));
  auto near = [](QRgb a, int r, int g, int b) {
    return std::abs(qRed(a) - r) < 12 && std::abs(qGreen(a) - g) < 12 &&
           std::abs(qBlue(a) - b) < 12;
  };
  // The dark left border, below the scale line drawn over the top-left
  // corner.
  EXPECT_TRUE(near(image.pixel(corner + QPoint(12, 200)), 20, 20, 20));
  // (200, 100) from the top is kit row 1843: blue 200 / 11, green 1843 / 8.
  EXPECT_TRUE(near(image.pixel(corner + QPoint(200, 100)), 200, 230, 18))
      << std::hex << image.pixel(corner + QPoint(200, 100));
  const QRect status = InFrame(frame->statusBar(), frame);
  EXPECT_EQ(status.bottom(), frame->height() - 1);
  EXPECT_GT(Colours(image, status), 3);

  frame->close();
  ui::test::Pump();
}

// Whether every pixel of the area has the colour.
bool AllOf(const QImage& image, const QRect& area, QColor colour) {
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (image.pixelColor(x, y) != colour)
        return false;
    }
  }
  return true;
}

TEST(Screenshot, APictureHasBothRulersAndTheCaptureDialogOffersTheDesktopFirst) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
      << "run under xvfb-run: this test needs an X server";
  ui::ScopedDialogService dialogs(std::make_unique<ui::ScriptedDialogService>());
  CQvViewApp app;
  ASSERT_TRUE(StartOrvex(app));
  CMainFrame* frame = app.MainFrame();
  ASSERT_TRUE(ui::test::PumpUntil([&] { return frame->isVisible(); }));
  app.OnLoadResource(32773);  // the 160 x 120 sample picture
  auto* child = dynamic_cast<CChildFrame*>(frame->MDIGetActive());
  ASSERT_NE(child, nullptr);
  ASSERT_TRUE(ui::test::PumpUntil([&] { return child->HorizontalRuler().isVisible(); }));
  ui::test::PumpUntil([] { return false; }, 500);

  const QPixmap shot = frame->screen()->grabWindow(frame->winId());
  ASSERT_TRUE(shot.save(QStringLiteral("orvex_picture_with_rulers.png")));
  const QImage image = shot.toImage();
  const CHRulerBar& h = child->HorizontalRuler();
  const CVRulerBar& v = child->VerticalRuler();
  const QRect top = InFrame(&h, frame);
  const QRect left = InFrame(&v, frame);
  const QRect view = InFrame(child->GetActiveView(), frame);
  // Rulers over and left of the picture, in their blue, with ticks and labels.
  EXPECT_EQ(left.top(), top.bottom() + 1);
  EXPECT_EQ(view.left(), left.right() + 1);
  EXPECT_EQ(view.top(), top.bottom() + 1);
  EXPECT_EQ(image.pixelColor(top.left() + v.width() + 40, top.top() + 8), QColor(216, 231, 252));
  EXPECT_GT(Colours(image, top), 3);
  EXPECT_GT(Colours(image, left), 3);
  // The picture where the rulers say it starts (the sample is not one colour).
  const QPoint corner = view.topLeft() + QPoint(h.Report().image_left, v.Report().image_top);
  EXPECT_FALSE(AllOf(image, QRect(corner, QSize(160, 120)), image.pixelColor(corner)));
  // The ground around it is plain grey up to the view's own corner: no empty
  // tracker or overlay leaves a mark there.
  EXPECT_TRUE(AllOf(image, QRect(view.topLeft(), QSize(12, 12)), QColor(191, 191, 191)));

  auto desktop = X11DesktopWindows::Connect();
  ASSERT_NE(desktop, nullptr);
  CWindowCaptureDlg capture(*desktop, frame);
  capture.show();
  ASSERT_TRUE(ui::test::PumpUntil([&] { return capture.isVisible(); }));
  ui::test::PumpUntil([] { return false; }, 300);
  const QPixmap dialog_shot = capture.screen()->grabWindow(capture.winId());
  ASSERT_TRUE(dialog_shot.save(QStringLiteral("orvex_capture_dialog.png")));
  const QListWidget& list = capture.WindowList();
  ASSERT_GE(list.count(), 2);  // "Desktop" and the main frame at least
  EXPECT_EQ(list.item(0)->text(), QStringLiteral("Desktop"));
  EXPECT_EQ(list.currentRow(), 0);
  // The chosen first row is drawn highlighted.
  const QRect first_row = list.visualItemRect(list.item(0));
  const QRect in_dialog(list.viewport()->mapTo(&capture, first_row.topLeft()), first_row.size());
  const QImage dialog_image = dialog_shot.toImage();
  const QColor base = list.palette().color(QPalette::Base);
  EXPECT_NE(dialog_image.pixelColor(in_dialog.right() - 2, in_dialog.center().y()), base);
  capture.close();
  frame->close();
  ui::test::Pump();
}

// The zoom keys as the X server delivers them (xdotool sends them through
// the XTEST extension, as a keyboard would): the keypad's come with a keypad
// state that Qt leaves out when it matches shortcuts, and the main keyboard's
// "+" is a shifted "=".
TEST(Screenshot, TheZoomKeysWorkWithTheKeyEventsOfAnXServer) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  const QString xdotool = QStringLiteral("/usr/bin/xdotool");
  if (!QFileInfo::exists(xdotool))
    GTEST_SKIP() << "xdotool is not installed";
  CxImage picture(320, 240, 24);
  picture.Clear(128);
  const QString path = QDir::current().filePath(QStringLiteral("zoom_keys.png"));
  ASSERT_TRUE(picture.Save(QFile::encodeName(path).constData(), CXIMAGE_FORMAT_PNG));

  ui::ScopedDialogService dialogs(std::make_unique<ui::ScriptedDialogService>());
  CQvViewApp app;
  ASSERT_TRUE(StartOrvex(app, {path}));
  CMainFrame* frame = app.MainFrame();
  ASSERT_TRUE(ui::test::PumpUntil([&] { return frame->isVisible(); }));
  ui::View* view = frame->GetActiveView();
  ASSERT_NE(view, nullptr);
  auto* doc = dynamic_cast<CQvViewDoc*>(view->GetDocument());
  ASSERT_NE(doc, nullptr);
  frame->activateWindow();
  view->setFocus();
  ASSERT_TRUE(ui::test::PumpUntil([&] { return QApplication::focusWidget() == view; }));

  const struct {
    const char* keys;
    float zoom;
  } presses[] = {
      {"KP_Add", 1.5f},    {"KP_Subtract", 1.0f}, {"KP_Add", 1.5f},      {"KP_Divide", 1.0f},
      {"plus", 1.5f},      {"minus", 1.0f},       {"minus", 0.75f},      {"slash", 1.0f},
      {"ctrl+plus", 1.5f}, {"ctrl+minus", 1.0f},  {"ctrl+KP_Add", 1.5f},
  };
  for (const auto& press : presses) {
    SCOPED_TRACE(press.keys);
    ASSERT_EQ(QProcess::execute(xdotool, {QStringLiteral("key"), QLatin1String(press.keys)}), 0);
    ui::test::PumpUntil([&] { return doc->zoom == press.zoom; }, 3000);
    EXPECT_FLOAT_EQ(doc->zoom, press.zoom);
  }
  frame->close();
  ui::test::Pump();
}

}  // namespace
