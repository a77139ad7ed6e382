// Orvex on a real X server (Xvfb) with a save folder of pictures: the start
// page shows "Video" and their thumbnails, the folder tree stands at the
// folder. The window is kept as a screenshot (orvex_thumbnails.png).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileSystemModel>
#include <QPixmap>
#include <QScreen>

#include "app/image_document_classes.h"
#include "app/main_frame.h"
#include "app/qvview_app.h"
#include "imagekit/ximage.h"
#include "imaging/widgets/folder_tree.h"
#include "imaging/widgets/thumbnail_list.h"
#include "imaging/widgets/thumbnail_list_window.h"
#include "tests/ui/gui_test_util.h"
#include "ui/framework/profile.h"
#include "ui/framework/scripted_dialog_service.h"

namespace {

// Answers each call with a fixed value, so the start of the program does not depend on a camera
// being attached to the machine.
class NoCamera : public CameraLibrary {
 public:
  int ReflashCamera() override { return 1; }
  CameraIdInfo GetCameraID() override { return {0, -1, "Unknow Device"}; }
  int SetCamera(int) override { return 1; }
};

// A picture of the microscope kind: a bright disc of one colour on a dark
// ground with a gradient.
CxImage Specimen(int width, int height, int hue) {
  CxImage image(static_cast<DWORD>(width), static_cast<DWORD>(height), 24);
  for (long y = 0; y < height; ++y) {
    for (long x = 0; x < width; ++x) {
      const long dx = x - width / 2, dy = y - height / 2;
      // Squares are compared, so no root is needed. The radius is a third of the height: 213 for
      // the 480 by 640 picture, which still fits its half width of 240.
      const bool disc = dx * dx + dy * dy < (height / 3) * (height / 3);
      // Runs from 20 in row 0 to 79 in the last row (20 + 60 * 1943 / 1944 for a height of 1944),
      // so it fits a byte and stays far below the disc's green.
      const BYTE ground = static_cast<BYTE>(20 + 60 * y / height);
      // RGBQUAD lists blue, green, red. The hue changes only blue and red; green stays 180 in each
      // disc, and the screenshot check below relies on that.
      image.SetPixelColor(
          x, y,
          disc ? RGBQUAD{static_cast<BYTE>(hue), 180, static_cast<BYTE>(255 - hue), 0}
               : RGBQUAD{ground, ground, ground, 0});
    }
  }
  return image;
}

TEST(ThumbnailScreenshot, TheStartPageShowsTheSaveFolderAndTheTreeStandsAtIt) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
      << "run under xvfb-run: this test needs an X server";
  const QString folder = QDir::current().filePath(QStringLiteral("Pictures/specimens"));
  QDir().mkpath(folder);
  const struct {
    const char* name;
    int width, height, hue;
    DWORD format;
  } files[] = {
      {"cells 001.jpg", 2592, 1944, 40, CXIMAGE_FORMAT_JPG},
      {"cells 002.jpg", 2592, 1944, 200, CXIMAGE_FORMAT_JPG},
      {"tall.png", 480, 640, 120, CXIMAGE_FORMAT_PNG},
      {"wide.bmp", 1360, 400, 250, CXIMAGE_FORMAT_BMP},
  };
  for (const auto& file : files) {
    CxImage image = Specimen(file.width, file.height, file.hue);
    ASSERT_TRUE(image.Save(QFile::encodeName(folder + '/' + file.name).constData(), file.format));
  }
  // Has to be stored before the app is asked for its save path below. The folder goes in without a
  // closing slash and is expected back with one.
  ui::Profile().WriteProfileString(QStringLiteral("FileSave"), QStringLiteral("sPath"), folder);

  ui::ScopedDialogService dialogs(std::make_unique<ui::ScriptedDialogService>());
  CQvViewApp app;
  app.SetDocumentClasses(app::ImageDocumentClasses(app.DocumentHost()));
  app.SetCameraLibrary(std::make_unique<NoCamera>());
  auto list_object =
      std::make_unique<imaging::CThumbnailListCtrl>(app.DefaultSavePath(), app.DocumentHost());
  // Taken before the move, which leaves list_object empty; the checks below reach the list through
  // this pointer.
  imaging::CThumbnailListCtrl* list = list_object.get();
  app.SetStartPageList(std::move(list_object));
  // Set before InitInstance, so that the factory is in place when the main window is built.
  app.Windows().make_folder_tree = [](QWidget* pane) { return new imaging::CFolderTreeCtrl(pane); };
  ASSERT_TRUE(app.InitInstance({QStringLiteral("/nosplash")}));
  CMainFrame* frame = app.MainFrame();
  ASSERT_TRUE(ui::test::PumpUntil([&] {
    auto* tree = dynamic_cast<imaging::CFolderTreeCtrl*>(frame->FolderTree());
    return tree != nullptr && tree->IsRebuilt() && list->PendingCount() == 0;
  }));
  auto* tree = dynamic_cast<imaging::CFolderTreeCtrl*>(frame->FolderTree());
  // The tree's model has listed each folder on the way down, so the tree
  // shows the path open.
  ASSERT_TRUE(ui::test::PumpUntil([&] {
    // Starts at the folder's parent and ends at the root, where cdUp fails. QFileSystemModel lists
    // folders in the background, so a count of 0 on the way means that level has not arrived yet.
    for (QDir above(folder); above.cdUp();) {
      if (tree->Model().rowCount(tree->IndexOf(above.path())) == 0)
        return false;
    }
    return true;
  }));
  ui::test::Pump();

  EXPECT_EQ(app.DefaultSavePath(), folder + '/');
  EXPECT_EQ(tree->currentIndex(), tree->IndexOf(folder));
  EXPECT_EQ(
      list->ItemTexts(),
      (QStringList{QStringLiteral("Video"), QStringLiteral("wide.bmp"), QStringLiteral("tall.png"),
                   QStringLiteral("cells 002.jpg"), QStringLiteral("cells 001.jpg")}));
  imaging::ThumbnailListWindow* window = list->Window();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->isVisible());

  // Reads the pixels from the X screen instead of having the widgets paint again, so the window
  // must be shown and its events handled first.
  const QPixmap shot = frame->screen()->grabWindow(frame->winId());
  ASSERT_TRUE(shot.save(QStringLiteral("orvex_thumbnails.png")));
  const QImage image = shot.toImage();
  // Each thumbnail's disc is on the screen in its item's place.
  for (int item = 1; item < 5; ++item) {
    const QRect rect = window->visualRect(window->model()->index(item, 0));
    // visualRect is in viewport coordinates, while the shot starts at the frame's corner. Half the
    // icon height, not half the item's, keeps the point on the picture and off the name.
    const QPoint centre = window->viewport()->mapTo(frame, rect.topLeft()) +
                          QPoint(rect.width() / 2, window->iconSize().height() / 2);
    const QColor seen = image.pixelColor(centre);
    EXPECT_EQ(seen.green(), 180) << item;
  }
  frame->close();
  ui::test::Pump();
}

}  // namespace

int main(int argc, char** argv) {
  // QApplication picks its platform plugin while it is constructed, so this must come first.
  if (!qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication qt_app(argc, argv);
  // Closing the frame at the end of the test must not make Qt quit while events are still being
  // pumped.
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
