#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QGuiApplication>
#include <QImage>
#include <QListWidget>
#include <QMdiArea>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeView>
#include <optional>

#include "app/power_events.h"
#include "app_fixture.h"
#include "imagekit/qt/ximage_qt.h"
#include "imaging/widgets/folder_tree.h"
#include "imaging/widgets/thumbnail_list.h"
#include "platform/paths.h"
#include "ui/framework/command_bars.h"
#include "ui/framework/customize_dialog.h"
#include "ui/framework/profile.h"
#include "ui/framework/window_messages.h"
#include "ui/resources/artwork.h"
#include "ui/resources/resource_ids.h"

namespace app::test {
namespace {

// A camera window as the camera start sees one: it closes on WM_CLOSE.
class FakeCameraWindow : public ui::FrameWindow {
 public:
  // The window deletes itself once closed, which is why its makers return a raw pointer and no
  // test deletes it. The frame has to drop its own pointer when that happens.
  explicit FakeCameraWindow(int* closes) : closes_(closes) { setAttribute(Qt::WA_DeleteOnClose); }

 protected:
  // Returning true lets the close go on. The count tells a window that was closed from one that
  // never opened.
  bool OnClose() override {
    ++*closes_;
    return true;
  }

 private:
  // Borrowed from the fixture, so the count can still be read after the window has deleted itself.
  int* closes_;
};

// The choice dialog: ids 3/18, 12/13, 17/23 and 8 need a choice; the user's
// answer is scripted.
class FakeChoiceDialog : public CameraChoiceDialog {
 public:
  // Both results are fixed at construction: DoModal gives back the answer and GetCameraType the
  // chosen id, whatever id was set before.
  FakeChoiceDialog(int answer, int chosen) : answer_(answer), chosen_(chosen) {}
  // The id set here feeds NeedsChoice alone; GetCameraType does not return it. After a cancelled
  // dialog the caller must therefore go on with its own id, not with the dialog's.
  void SetCameraType(int id) override { id_ = id; }
  bool NeedsChoice() const override {
    return id_ == 3 || id_ == 18 || id_ == 12 || id_ == 13 || id_ == 17 || id_ == 23 || id_ == 8;
  }
  int DoModal() override { return answer_; }
  int GetCameraType() const override { return chosen_; }

 private:
  int answer_;
  int chosen_;
  // Until an id is set, no choice is needed.
  int id_ = -1;
};

// Replaces the camera windows and their two choice dialogs with fakes that log each opening. One
// running program can thus go through many camera starts with different answers.
class MainFrameTest : public AppTest {
 protected:
  void ConfigureWindows(ProgramWindows& windows) override {
    // The makers capture the fixture and read its members when they are called, not here. A test
    // can change choice_answer or device_answer between two camera starts without a restart.
    windows.make_camera_choice = [this](QWidget*) {
      ++choice_dialogs;
      // The dialog's choice is 12 in each test, so a start with id 13 shows whether the choice
      // (12) or the camera's own id (13) was used.
      return std::make_unique<FakeChoiceDialog>(choice_answer, 12);
    };
    windows.select_video_device = [this](QWidget*) { return device_answer; };
    windows.open_usb_camera = [this](int id, bool long_exposure) {
      usb_opened.push_back({id, long_exposure});
      auto* window = new FakeCameraWindow(&camera_closes);
      window->show();
      return window;
    };
    windows.open_video_device_camera = [this](int device) {
      video_opened.push_back(device);
      auto* window = new FakeCameraWindow(&camera_closes);
      window->show();
      return window;
    };
  }

  // The cast is unchecked: it holds as long as the program has a StandInStartPageList, so a test
  // that installs another kind of list cannot use it.
  StandInStartPageList& start_page() {
    return static_cast<StandInStartPageList&>(app->StartPage());
  }

  // Does nothing without a camera window. Pump is needed because the deletion set up by
  // WA_DeleteOnClose happens in the event loop, after close() has returned.
  void CloseCamera() {
    if (frame()->CameraWindow() != nullptr) {
      frame()->CameraWindow()->close();
      Pump();
    }
  }

  int choice_answer = ui::IDOK;
  // Empty means that the user picked no video device.
  std::optional<int> device_answer;
  // One pair per opened window: the camera id and whether long exposure was asked for.
  std::vector<std::pair<int, bool>> usb_opened;
  std::vector<int> video_opened;
  int choice_dialogs = 0;
  int camera_closes = 0;
};

TEST_F(MainFrameTest, TheFrameShowsItsBarsTheFolderPaneTheTabsAndTheStatusBar) {
  // Must come before Start, which already looks for a camera.
  cameras->id = -1;
  Start();
  CMainFrame* main = frame();
  ASSERT_NE(main->StandardBar(), nullptr);
  EXPECT_EQ(main->StandardBar()->windowTitle(), QStringLiteral("Standard"));
  EXPECT_EQ(main->MeasureBar()->windowTitle(), QStringLiteral("Measure"));
  EXPECT_EQ(main->ImageBar()->windowTitle(), QStringLiteral("Image"));
  EXPECT_TRUE(main->StandardBar()->isVisible());
  EXPECT_TRUE(main->MeasureBar()->isVisible());
  EXPECT_FALSE(main->ImageBar()->isVisible());
  EXPECT_EQ(main->toolBarArea(main->StandardBar()), Qt::TopToolBarArea);
  EXPECT_EQ(main->toolBarArea(main->MeasureBar()), Qt::TopToolBarArea);
  // "Measure" on the row of "Standard", directly to its right.
  EXPECT_EQ(main->MeasureBar()->y(), main->StandardBar()->y());
  // QRect::right() is the last column inside the bar: one at x = 0 and 200 wide has right() = 199,
  // and a bar touching it starts at 200. Hence "greater or equal".
  EXPECT_GE(main->MeasureBar()->x(), main->StandardBar()->geometry().right());

  ASSERT_NE(main->FolderPane(), nullptr);
  EXPECT_EQ(main->FolderPane()->windowTitle(), QStringLiteral("Folder"));
  EXPECT_EQ(main->dockWidgetArea(main->FolderPane()), Qt::LeftDockWidgetArea);
  ASSERT_NE(main->FolderTree(), nullptr);
  EXPECT_EQ(main->FolderPane()->widget(), main->FolderTree());

  EXPECT_EQ(main->MdiArea().viewMode(), QMdiArea::TabbedView);
  EXPECT_EQ(main->PaneCount(), 8);

  // The zoom list of the standard bar.
  auto* zoom = main->StandardBar()->findChild<QComboBox*>(QStringLiteral("ZoomList"));
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(zoom->count(), 9);
  // The entry's text begins with a space, and the comparison includes it.
  EXPECT_EQ(zoom->currentText(), QStringLiteral(" 100%"));

  // The start page is the first and only document.
  ASSERT_EQ(documents().size(), 1u);
  EXPECT_TRUE(image_document(documents().front())->IsStartPage());
  EXPECT_EQ(documents().front()->GetTitle(), QStringLiteral("Start Page"));
  // With no camera the start looked once and said so in the status bar, not
  // in a box; the start page, the active view, hides the bar again after.
  EXPECT_EQ(cameras->reflashes, 1);
  EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join('|').toStdString();
  EXPECT_TRUE(main->statusBar()->isVisible());
  EXPECT_EQ(main->statusBar()->currentMessage(), QStringLiteral("No Camera!"));
  main->statusBar()->clearMessage();
  EXPECT_FALSE(main->statusBar()->isVisible());
}

TEST_F(MainFrameTest, StartedWithFilesOrvexLeavesTheCameraAlone) {
  cameras->id = -1;
  const QString picture = QDir::current().filePath(QStringLiteral("start.bmp"));
  QImage(8, 8, QImage::Format_RGB32).save(picture);
  Start({picture});
  // The start page and the picture.
  EXPECT_EQ(documents().size(), 2u);
  // The count of reflashes shows that no search was made at all, which the missing message alone
  // would not prove.
  EXPECT_EQ(cameras->reflashes, 0);
  EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join('|').toStdString();
}

// Each row sets the mode, the camera id and the dialogs' answers, sends WM_OPEN_CAMERA and
// compares what was opened, said and written back. The rows share one running program, so the loop
// first undoes what the row before left behind.
TEST_F(MainFrameTest, TheCameraStartOpensTheWindowTheModeAndIdCallFor) {
  enum Opens { kNothing, kUsb, kVideo };
  const struct {
    bool long_exposure;
    int id;
    int choice;                 // the choice dialog's answer
    std::optional<int> device;  // the device dialog's answer
    Opens opens;
    int opened_id;  // the USB window's id, or the video device
    bool no_camera_message;
    // The ids the frame is expected to set on the cameras. Id 13 with an accepted dialog gives
    // {12} and opens window 12; the same id with a cancelled dialog sets nothing and opens window
    // 13.
    std::vector<int> set_camera;
    const char* refusal = nullptr;  // what a camera without a window says
  } cases[] = {
      {false, -1, ui::IDOK, {}, kNothing, 0, true, {}},
      {false, 29, ui::IDOK, {}, kNothing, 0, true, {}},
      {false, 0, ui::IDOK, 2, kVideo, 2, false, {}},
      {false, 0, ui::IDOK, std::nullopt, kNothing, 0, false, {}},
      {false, 1, ui::IDOK, {}, kUsb, 1, false, {}},
      {false, 13, ui::IDOK, {}, kUsb, 12, false, {12}},
      {false, 13, ui::IDCANCEL, {}, kUsb, 13, false, {}},
      {false, 36, ui::IDOK, {}, kUsb, 36, false, {}},
      {false,
       38,
       ui::IDOK,
       {},
       kNothing,
       0,
       false,
       {},
       "The camera \"Fake\" (id 38) is not one Orvex can open."},
      {true, -1, ui::IDOK, {}, kNothing, 0, true, {}},
      {true, 29, ui::IDOK, {}, kNothing, 0, true, {}},
      {true,
       0,
       ui::IDOK,
       2,
       kNothing,
       0,
       false,
       {},
       "The camera \"Fake\" has no long-exposure mode; switch Long Exposure off."},
      {true,
       1,
       ui::IDOK,
       {},
       kNothing,
       0,
       false,
       {},
       "The camera \"Fake\" has no long-exposure mode; switch Long Exposure off."},
      {true, 13, ui::IDOK, {}, kUsb, 12, false, {12}},
      {true, 36, ui::IDOK, {}, kUsb, 36, false, {}},
  };
  // With no camera the start opens no window, and the first row begins from a clean state.
  cameras->id = -1;
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "long exposure " << c.long_exposure << " id " << c.id);
    // An open camera window would block both steps below: the mode cannot change under it, and
    // WM_OPEN_CAMERA would merely raise it.
    CloseCamera();
    // The command toggles the mode, so it is sent just when the row needs the other one; sent
    // every time, it would flip the mode between two rows that share it.
    if (frame()->LongExposure() != c.long_exposure)
      frame()->ExecuteCommand(32922);
    ASSERT_EQ(frame()->LongExposure(), c.long_exposure);
    cameras->id = c.id;
    cameras->set_calls.clear();
    choice_answer = c.choice;
    device_answer = c.device;
    usb_opened.clear();
    video_opened.clear();
    // Messages and refreshes add up over the rows, so each row compares differences with the
    // counts taken here.
    const int messages = static_cast<int>(MessageTexts().size());
    const int refreshes = start_page().Refreshes();

    // The answer is 0 in every row, whether or not a window opened. The results are read straight
    // after, without Pump.
    EXPECT_EQ(SendMessage(frame()->GetSafeHwnd(), WM_OPEN_CAMERA, 0, 0), 0);

    // The || binds tighter than the ?:, so either kind of message makes the expected count 1.
    EXPECT_EQ(MessageTexts().size() - messages, c.no_camera_message || c.refusal ? 1 : 0);
    if (c.no_camera_message) {
      EXPECT_EQ(MessageTexts().back(), QStringLiteral("No Camera!"));
    }
    // EXPECT does not stop the test, so the list may still be empty here after a failed count;
    // back() must not be called on it then.
    if (c.refusal != nullptr && !MessageTexts().isEmpty()) {
      EXPECT_EQ(MessageTexts().back(), QString::fromUtf8(c.refusal));
    }
    // Every start that got past the no-camera check reloads the start page.
    EXPECT_EQ(start_page().Refreshes() - refreshes, c.no_camera_message ? 0 : 1);
    // Compares order and number too: a second write of the same id would fail.
    EXPECT_EQ(cameras->set_calls, c.set_camera);
    switch (c.opens) {
      case kNothing:
        EXPECT_TRUE(usb_opened.empty());
        EXPECT_TRUE(video_opened.empty());
        EXPECT_EQ(frame()->CameraWindow(), nullptr);
        break;
      case kUsb:
        // ASSERT, because the next lines index the first element.
        ASSERT_EQ(usb_opened.size(), 1u);
        EXPECT_EQ(usb_opened[0].first, c.opened_id);
        EXPECT_EQ(usb_opened[0].second, c.long_exposure);
        EXPECT_NE(frame()->CameraWindow(), nullptr);
        break;
      case kVideo:
        // The vector must hold just this device, which also rules out a second window.
        EXPECT_EQ(video_opened, std::vector<int>{c.opened_id});
        EXPECT_NE(frame()->CameraWindow(), nullptr);
        break;
    }
  }
}

TEST_F(MainFrameTest, WithACameraWindowOpenTheStartOnlyRaisesItAndLongExposureStays) {
  // Id 36 opens a USB window without any choice dialog, so the camera window is there as soon as
  // Start returns.
  cameras->id = 36;
  Start();
  ASSERT_NE(frame()->CameraWindow(), nullptr);
  EXPECT_EQ(cameras->reflashes, 1);
  SendMessage(frame()->GetSafeHwnd(), WM_OPEN_CAMERA, 0, 0);
  // Still 1: with a window open the request does not even search for cameras again.
  EXPECT_EQ(cameras->reflashes, 1);
  EXPECT_EQ(usb_opened.size(), 1u);
  // The mode cannot change under an open camera window.
  frame()->ExecuteCommand(32922);
  EXPECT_FALSE(frame()->LongExposure());
  // The window going away clears the frame's pointer.
  CloseCamera();
  EXPECT_EQ(frame()->CameraWindow(), nullptr);
  frame()->ExecuteCommand(32922);
  EXPECT_TRUE(frame()->LongExposure());
  // In these checks value_or supplies the wrong answer, here 0 where 1 is expected. A command that
  // reports no state at all then fails instead of passing by chance.
  EXPECT_EQ(frame()->QueryCommand(32922).checked().value_or(0), 1);
}

TEST_F(MainFrameTest, RemovalOfTheCameraClosesItsWindowButMinusOneChangesNothing) {
  cameras->id = 1;
  Start();
  ASSERT_NE(frame()->CameraWindow(), nullptr);
  const int refreshes = start_page().Refreshes();
  // WPARAM is unsigned, so -1 arrives as its largest value, and the frame has to recognise it in
  // that form. The message is still answered with 1.
  EXPECT_EQ(SendMessage(frame()->GetSafeHwnd(), WM_CAMERA_REMOVED, static_cast<WPARAM>(-1), 0), 1);
  EXPECT_NE(frame()->CameraWindow(), nullptr);
  EXPECT_EQ(start_page().Refreshes(), refreshes);
  EXPECT_EQ(camera_closes, 0);

  // The window was opened for id 1, yet a removal reported with 30 closes it: the id need not
  // match.
  EXPECT_EQ(SendMessage(frame()->GetSafeHwnd(), WM_CAMERA_REMOVED, 30, 0), 1);
  Pump();
  EXPECT_EQ(camera_closes, 1);
  EXPECT_EQ(frame()->CameraWindow(), nullptr);
  EXPECT_EQ(start_page().FirstEntry(), QStringLiteral("Video"));
  // One reload for the removal; the ignored -1 above added none.
  EXPECT_EQ(start_page().Refreshes(), refreshes + 1);
}

TEST_F(MainFrameTest, PowerEventsOfSleepAndWakeCloseTheCameraWindow) {
  // The order of the rows matters. The last two leave the window open, and the sleep signal after
  // the loop needs it open without starting the camera again.
  const struct {
    WPARAM event;
    bool closes;
  } cases[] = {{PBT_APMQUERYSUSPEND, true},
               {PBT_APMSUSPEND, true},
               {PBT_APMRESUMEAUTOMATIC, true},
               {7, false},
               {10, false}};
  cameras->id = 1;
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event);
    // Reopens the camera only after a row that closed it; a row that expects no closing hands its
    // window on to the next.
    if (frame()->CameraWindow() == nullptr)
      SendMessage(frame()->GetSafeHwnd(), WM_OPEN_CAMERA, 0, 0);
    ASSERT_NE(frame()->CameraWindow(), nullptr);
    SendMessage(frame()->GetSafeHwnd(), ui::WM_POWERBROADCAST, c.event, 0);
    Pump();
    EXPECT_EQ(frame()->CameraWindow() == nullptr, c.closes);
  }
  // logind's signal arrives as the same broadcast.
  ASSERT_NE(frame()->CameraWindow(), nullptr);
  ASSERT_NE(frame()->Power(), nullptr);
  // Calls the handler directly with true, the value for going to sleep, so no system bus is
  // needed.
  frame()->Power()->OnPrepareForSleep(true);
  Pump();
  EXPECT_EQ(frame()->CameraWindow(), nullptr);
}

TEST_F(MainFrameTest, ASavedFileGoesToTheStartPageAndAnEmptyPathIsRefused) {
  Start();
  // The text is posted and arrives later, hence the Pump before the list is read. The SendMessage
  // calls below pass a plain pointer, whose string is a named variable so that it lives through
  // the call.
  ASSERT_TRUE(platform::PostMessageText(frame()->GetSafeHwnd(), WM_FILE_SAVED, 0,
                                        "/pictures/Image001.bmp"));
  Pump();
  EXPECT_EQ(start_page().Files(), QStringList{QStringLiteral("/pictures/Image001.bmp")});
  const std::string empty;
  // The answer 1 means refused and 0 accepted. An empty string and a null pointer are both
  // refused.
  EXPECT_EQ(SendMessage(frame()->GetSafeHwnd(), WM_FILE_SAVED, 1,
                        reinterpret_cast<LPARAM>(empty.c_str())),
            1);
  EXPECT_EQ(SendMessage(frame()->GetSafeHwnd(), WM_FILE_SAVED, 1, 0), 1);
  const std::string video = "/pictures/clip.avi";
  EXPECT_EQ(SendMessage(frame()->GetSafeHwnd(), WM_FILE_SAVED, 1,
                        reinterpret_cast<LPARAM>(video.c_str())),
            0);
  // The picture and the video; neither refused message added an entry.
  EXPECT_EQ(start_page().Files().size(), 2);
}

// Notes which folder its list was told to show when the start page prepared it.
class FolderAtInitList : public StandInStartPageList {
 public:
  // Keeps a reference, not a copy, so the string must outlive the list. A path that changes
  // between construction and Init is recorded as it stands at Init.
  explicit FolderAtInitList(const QString& folder) : folder_(folder) {}
  // Takes a copy, so later changes of the save folder do not alter what was noted.
  void Init() override { folder_at_init = folder_; }
  QString folder_at_init;

 private:
  const QString& folder_;  // the application's save folder, as the real list holds it
};

class StartPageFolderTest : public AppTest {
 protected:
  void ConfigureWindows(ProgramWindows&) override {
    // Makes the list here and keeps a plain pointer to it before the move gives the ownership to
    // the program.
    auto made = std::make_unique<FolderAtInitList>(app->DefaultSavePath());
    list = made.get();
    app->SetStartPageList(std::move(made));
  }
  // Owned by the program, so it is valid until app is reset; the next ConfigureWindows sets it
  // anew.
  FolderAtInitList* list = nullptr;
};

TEST_F(StartPageFolderTest, TheStartPageOpensOnTheSaveFolderFromTheFirstStart) {
  // Without a stored path the program has to fall back on the pictures folder, which the
  // expectation below asks Qt for.
  ui::Profile().RemoveProfileEntry(QStringLiteral("FileSave"), QStringLiteral("sPath"));
  Start();
  EXPECT_EQ(list->folder_at_init,
            QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
  // The program writes its settings when it ends: the folder chosen after that
  // is the next start's.
  frame()->close();
  Pump();
  app.reset();
  const QString chosen = QDir::current().filePath(QStringLiteral("specimens"));
  ui::Profile().WriteProfileString(QStringLiteral("FileSave"), QStringLiteral("sPath"), chosen);
  Start();
  EXPECT_EQ(list->folder_at_init, chosen);
}

// Orvex as main() puts it together: the start page's thumbnail list and the
// folder tree, which says when the save folder is not found.
class NewAccountTest : public AppTest {
 protected:
  void ConfigureWindows(ProgramWindows& windows) override {
    app->SetStartPageList(
        std::make_unique<imaging::CThumbnailListCtrl>(app->DefaultSavePath(), app->DocumentHost()));
    windows.make_folder_tree = [](QWidget* pane) { return new imaging::CFolderTreeCtrl(pane); };
  }
};

TEST_F(NewAccountTest, TheFirstStartMakesThePicturesFolderAndOnlyAVanishedChoiceIsReported) {
  // A home of its own: the cases remove the pictures folder.
  const QTemporaryDir home;
  // The environment belongs to the whole process, so the old value is kept and put back at the end
  // for the tests that follow.
  const QByteArray previous_home = qgetenv("HOME");
  qputenv("HOME", QFile::encodeName(home.path()));
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  // The loop below removes this folder with all its contents. The check stops the test if the path
  // does not lie in the temporary home, before a real pictures folder could be deleted.
  ASSERT_TRUE(pictures.startsWith(home.path())) << pictures.toStdString();
  const QString vanished = home.filePath(QStringLiteral("gone"));
  enum class Before { kNothing, kFileInTheWay, kChosenFolderGone };
  const struct {
    Before before;
    QString save_folder;
    bool folder_not_found;
  } cases[] = {
      {Before::kNothing, pictures, false},
      // Where the pictures folder cannot be made, the home folder serves.
      {Before::kFileInTheWay, home.path(), false},
      {Before::kChosenFolderGone, vanished, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.before));
    // Two removals, because the path may hold a plain file from one row or a folder from another:
    // the first call handles the file, the second the folder.
    QFile::remove(pictures);
    QDir(pictures).removeRecursively();
    // With the section name alone the whole section goes, so that no row sees the folder chosen in
    // another.
    ui::Profile().RemoveProfileEntry(QStringLiteral("FileSave"));
    if (c.before == Before::kFileInTheWay) {
      // A plain file under the folder's name keeps the folder from being made.
      QFile file(pictures);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    } else if (c.before == Before::kChosenFolderGone) {
      ui::Profile().WriteProfileString(QStringLiteral("FileSave"), QStringLiteral("sPath"),
                                       vanished);
    }
    const size_t before = dialogs->shown().size();
    Start();
    // The start page's list keeps the folder with a separator at its end.
    EXPECT_EQ(QDir::cleanPath(app->DefaultSavePath()), c.save_folder);
    // The service keeps the dialogs of all rows; this copies those added by the latest start.
    const std::vector shown(dialogs->shown().begin() + static_cast<std::ptrdiff_t>(before),
                            dialogs->shown().end());
    if (c.folder_not_found) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].caption, QStringLiteral("Folder not found"));
      EXPECT_EQ(QDir::cleanPath(shown[0].text), vanished);
    } else {
      EXPECT_TRUE(shown.empty()) << MessageTexts().join('|').toStdString();
      // For the first row this proves that the start made the folder, since it was removed just
      // above.
      EXPECT_TRUE(QFileInfo(c.save_folder).isDir());
    }
    // The program is ended in full before the next row changes the disk and the profile, as each
    // row tests a fresh start.
    frame()->close();
    Pump();
    app.reset();
    Pump();
  }
  qputenv("HOME", previous_home);
}

TEST_F(MainFrameTest, FullScreenTwiceGivesBackTheBarsInTheirPlaces) {
  Start();
  CMainFrame* main = frame();
  // Gives the second command a known, normal state to return to.
  main->showNormal();
  Pump();
  main->ExecuteCommand(32872);
  Pump();
  EXPECT_TRUE(main->IsFullScreen());
  // The names differ by one capital: the first is the frame's own method, the second QWidget's.
  // Both have to change together.
  EXPECT_TRUE(main->isFullScreen());
  EXPECT_FALSE(main->StandardBar()->isVisible());
  EXPECT_FALSE(main->MeasureBar()->isVisible());
  EXPECT_FALSE(main->statusBar()->isVisible());
  EXPECT_EQ(main->QueryCommand(32872).checked().value_or(0), 1);

  main->ExecuteCommand(32872);
  Pump();
  EXPECT_FALSE(main->IsFullScreen());
  EXPECT_FALSE(main->isFullScreen());
  EXPECT_TRUE(main->StandardBar()->isVisible());
  EXPECT_TRUE(main->MeasureBar()->isVisible());
  EXPECT_TRUE(main->statusBar()->isVisible());
  EXPECT_EQ(main->toolBarArea(main->MeasureBar()), Qt::TopToolBarArea);
  EXPECT_EQ(main->MeasureBar()->y(), main->StandardBar()->y());
  EXPECT_GE(main->MeasureBar()->x(), main->StandardBar()->geometry().right());
  EXPECT_EQ(main->QueryCommand(32872).checked().value_or(0), 0);
}

TEST(Placement, ASavedRectangleIsRestoredWhenItMeetsAScreenAndShiftedOnScreenAtClose) {
  // Two screens side by side: the second covers x from 1920 to 3199.
  const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
  // The corners given to QRect(QPoint, QPoint) are both inside it, so (0, 0) to (849, 649) is 850
  // by 650. The row at x = 5000 lies beyond both screens, and the last row has its right edge left
  // of its left edge.
  const struct {
    QRect saved;
    bool restored;
  } restore_cases[] = {
      {QRect(QPoint(0, 0), QPoint(849, 649)), true},  // at x = 0 and y = 0 too
      {QRect(QPoint(100, 50), QPoint(899, 649)), true},
      {QRect(QPoint(3000, 100), QPoint(3199, 399)), true},  // on the second screen
      {QRect(QPoint(5000, 100), QPoint(5799, 699)), false},
      {QRect(QPoint(-900, -700), QPoint(-101, -101)), false},
      {QRect(QPoint(300, 300), QPoint(100, 100)), false},  // not a rectangle
  };
  for (const auto& c : restore_cases) {
    const auto restored = CMainFrame::RestorableRect(c.saved, screens);
    EXPECT_EQ(restored.has_value(), c.restored) << c.saved.x() << "," << c.saved.y();
    // A restorable rectangle comes back unchanged; it is not moved or cut to the screen.
    if (restored) {
      EXPECT_EQ(*restored, c.saved);
    }
  }
  const QRect screen(0, 0, 1920, 1080);
  // Each axis is treated by itself and the size stays. For x = 5000 on a width of 1920 the left
  // edge becomes 1920 - 100 = 1820; for y = 2000 on a height of 1080 the top becomes 1080 - 100 =
  // 980 while x stays 300. Small negative positions are kept.
  const struct {
    QRect window;
    QRect saved;
  } save_cases[] = {
      {QRect(5000, 200, 800, 600), QRect(1820, 200, 800, 600)},
      {QRect(300, 2000, 800, 600), QRect(300, 980, 800, 600)},
      {QRect(100, 100, 800, 600), QRect(100, 100, 800, 600)},
      {QRect(-50, -20, 800, 600), QRect(-50, -20, 800, 600)},
  };
  for (const auto& c : save_cases)
    EXPECT_EQ(CMainFrame::RectToSave(c.window, screen), c.saved);
}

TEST_F(MainFrameTest, ThePlacementTheBarsAndTheSettingsSurviveARestart) {
  Start();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // A window at the top-left corner comes back there.
  frame()->showNormal();
  frame()->setGeometry(QRect(0, 0, 500, 400));
  Pump();
  app->Settings().JpegQuality = 55;
  app->TextToolSettings().b_opacity = 0.37f;
  frame()->Bars().AddButton(ui::res::IDR_MAINFRAME, 32876);
  Restart();
  // From here on the values come from the new start: each is right only if the ending program
  // stored it.
  ui::Profile& profile = app->GetProfile();
  EXPECT_EQ(profile.GetProfileInt(QStringLiteral("Screen"), QStringLiteral("left"), -1), 0);
  // The stored right edge is left plus width, 0 + 500. QRect::right() would give 499, so the two
  // must not be mixed.
  EXPECT_EQ(profile.GetProfileInt(QStringLiteral("Screen"), QStringLiteral("right"), -1), 500);
  EXPECT_EQ(profile.GetProfileInt(QStringLiteral("Screen"), QStringLiteral("maximized"), -1), 0);
  EXPECT_EQ(frame()->normalGeometry().topLeft(), QPoint(0, 0));
  EXPECT_EQ(app->Settings().JpegQuality, 55);
  EXPECT_FLOAT_EQ(app->TextToolSettings().b_opacity, 0.37f);
  const auto buttons = frame()->Bars().ToolBarCommands(ui::res::IDR_MAINFRAME);
  // A button added without a place goes to the end of the bar.
  EXPECT_EQ(buttons.back(), 32876u);

  // A window closed far to the right is kept 100 pixels inside the screen.
  frame()->showNormal();
  // On a screen 1920 wide this is x = 4920; the profile should then hold left = 1820 and right =
  // 2120, with the width of 300 kept although it reaches past the edge.
  frame()->setGeometry(QRect(screen.width() + 3000, 20, 300, 200));
  Pump();
  Restart();
  EXPECT_EQ(app->GetProfile().GetProfileInt(QStringLiteral("Screen"), QStringLiteral("left"), -1),
            screen.width() - 100);
  EXPECT_EQ(app->GetProfile().GetProfileInt(QStringLiteral("Screen"), QStringLiteral("right"), -1),
            screen.width() - 100 + 300);
}

TEST_F(MainFrameTest, CustomisationMadeInTheDialogLastsAcrossARestart) {
  Start();
  // The function is queued here and runs later, inside the command that opens the dialog; the id
  // it returns is the dialog's result.
  dialogs->AnswerModal([](QDialog& dialog) {
    // A cast to a reference throws if another dialog turns up, so the script cannot act on the
    // wrong one.
    auto& customize = dynamic_cast<ui::CustomizeDialog&>(dialog);
    // "All Commands", then the Histogram command onto "Measure".
    for (int row = 0; row < customize.categories().count(); ++row) {
      if (customize.categories().item(row)->text() == QStringLiteral("All Commands"))
        customize.categories().setCurrentRow(row);
    }
    const auto found =
        customize.commands().findItems(QStringLiteral("Histogram"), Qt::MatchExactly);
    // An ASSERT cannot be used in a function that returns a value. Cancelling leaves the bar as it
    // was, and the comparison of its buttons below then fails.
    if (found.isEmpty())
      return ui::IDCANCEL;
    customize.commands().setCurrentItem(found.front());
    customize.target_bar().setCurrentIndex(
        customize.target_bar().findText(QStringLiteral("Measure")));
    // Acts on the command and the bar selected just before, so both selections have to come first.
    customize.AddSelectedCommand();
    // Then two places to the left, before "Show Scale Line" and the list.
    customize.MoveSelectedCommand(-2);
    // And the "Image" bar shown.
    for (int row = 0; row < customize.toolbars().count(); ++row) {
      QListWidgetItem* item = customize.toolbars().item(row);
      if (item->text() == QStringLiteral("Image"))
        item->setCheckState(Qt::Checked);
    }
    return ui::IDOK;
  });
  frame()->ExecuteCommand(ui::res::ID_VIEW_CUSTOMIZE);
  // Proves that the dialog was really shown; otherwise the script would never have run and nothing
  // would have been customised.
  ASSERT_TRUE(dialogs->AllAnswersUsed());
  // Reads the bar afresh on each call, so the same function serves before and after the restart.
  auto tail = [this] {
    const auto buttons = frame()->Bars().ToolBarCommands(ui::res::IDR_MEASURE_BAR);
    return std::vector<UINT>(buttons.end() - 4, buttons.end());
  };
  // Added at the end, 32876 stood behind 32978 and the list; two places to the left puts it
  // between 32971 and 32978.
  const std::vector<UINT> expected{32971, 32876, 32978, ui::res::IDR_CALIBRATE_LIST};
  EXPECT_EQ(tail(), expected);
  Restart();
  EXPECT_EQ(tail(), expected);
  EXPECT_TRUE(frame()->ImageBar()->isVisible());
  // Moves stop at the ends of the bar; a command the bar lacks does not move.
  EXPECT_TRUE(frame()->Bars().MoveButton(ui::res::IDR_MEASURE_BAR, 32876, 100));
  // A move of 100 goes far past the end, yet counts as done: it returns true and the button is
  // last.
  EXPECT_EQ(frame()->Bars().ToolBarCommands(ui::res::IDR_MEASURE_BAR).back(), 32876u);
  EXPECT_TRUE(frame()->Bars().MoveButton(ui::res::IDR_MEASURE_BAR, 32876, -100));
  EXPECT_EQ(frame()->Bars().ToolBarCommands(ui::res::IDR_MEASURE_BAR).front(), 32876u);
  EXPECT_FALSE(frame()->Bars().MoveButton(ui::res::IDR_MEASURE_BAR, 57601, 1));
}

TEST_F(MainFrameTest, PasteOpensADocumentOnlyWhenTheClipboardHoldsAnImage) {
  Start();
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  Pump();
  EXPECT_FALSE(frame()->QueryCommand(ui::res::ID_EDIT_PASTE).enabled().value_or(true));
  // Calls the handler itself, past the disabled command, to test that it checks the clipboard on
  // its own.
  frame()->OnEditPaste();
  EXPECT_EQ(documents().size(), 1u);

  CxImage picture(40, 30, 24);
  // One marked pixel away from the middle shows that the contents arrive the right way up: in a
  // picture 30 high, a flip would move row 4 to row 25.
  picture.SetPixelColor(3, 4, RGB(200, 10, 20));
  cximage_qt::CopyToClipboard(picture, *clipboard);
  Pump();
  EXPECT_TRUE(frame()->QueryCommand(ui::res::ID_EDIT_PASTE).enabled().value_or(false));
  // The title uses the counter's value before it is raised: the document is number 4 and the
  // counter then stands at 5.
  app->ImageTitleCounter = 4;
  frame()->ExecuteCommand(ui::res::ID_EDIT_PASTE);
  ASSERT_EQ(documents().size(), 2u);
  EXPECT_EQ(last_document()->GetTitle(), QStringLiteral("Clipboard Image 4"));
  EXPECT_EQ(app->ImageTitleCounter, 5);
  const CxImage* pasted = image_document(last_document())->GetImage();
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pasted->GetWidth(), 40u);
  EXPECT_EQ(CxImage::RGBQUADtoRGB(pasted->GetPixelColor(3, 4, false)), RGB(200, 10, 20));
  // The clipboard is shared by the tests of this process, so the picture is not left in it.
  clipboard->clear();
}

TEST_F(MainFrameTest, ThemesSwitchTheLookAndCheckTheirMenuItem) {
  Start();
  // Qt's own OK and Cancel buttons show the pictures of Orvex's dialogs, in
  // either theme.
  const auto drawn = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
  // Icons cannot be compared directly, so both are drawn at 16 by 16 and their images compared.
  // The style is fetched on each call, as a change of theme may have replaced it.
  const auto own_dialog_buttons = [&] {
    QStyle* style = QApplication::style();
    EXPECT_EQ(drawn(style->standardIcon(QStyle::SP_DialogOkButton)),
              drawn(ui::res::Icon(ui::res::IDI_DIALOG_OK)));
    EXPECT_EQ(drawn(style->standardIcon(QStyle::SP_DialogCancelButton)),
              drawn(ui::res::Icon(ui::res::IDI_DIALOG_CANCEL)));
  };
  own_dialog_buttons();
  frame()->ExecuteCommand(32847);
  own_dialog_buttons();
  EXPECT_EQ(frame()->CurrentTheme(), CMainFrame::Theme::kXp);
  EXPECT_EQ(frame()->MdiArea().tabShape(), QTabWidget::Triangular);
  EXPECT_EQ(frame()->QueryCommand(32847).checked().value_or(0), 1);
  EXPECT_EQ(frame()->QueryCommand(32846).checked().value_or(1), 0);
  frame()->ExecuteCommand(32846);
  EXPECT_EQ(frame()->CurrentTheme(), CMainFrame::Theme::kDefault);
  EXPECT_EQ(frame()->MdiArea().tabShape(), QTabWidget::Rounded);
}

TEST_F(MainFrameTest, WindowsOfOtherPartsStayDisabledUntilTheirMakersExist) {
  Start();
  for (UINT id : {32876u, 32789u, 32862u})
    EXPECT_FALSE(frame()->QueryCommand(id).enabled().value_or(true)) << id;
  // There is no scanner acquisition: "Select Source..." and "Acquire from
  // Twain source" are greyed out.
  for (UINT id : {32824u, 32825u})
    EXPECT_EQ(frame()->QueryCommand(id).enabled(), false) << id;
}

TEST_F(MainFrameTest, TheHistogramWindowIsMadeOnceAndCheckedWhileVisible) {
  int made = 0;
  Start();
  // Set after Start, which shows that the frame looks for the maker when the command runs, not
  // once at the start.
  app->Windows().make_histogram = [&made](QWidget* owner) {
    ++made;
    auto window = std::make_unique<QWidget>(owner, Qt::Tool);
    return window;
  };
  frame()->ExecuteCommand(32876);
  frame()->ExecuteCommand(32876);
  // The second command neither makes another window nor hides the first, as the visibility check
  // below confirms.
  EXPECT_EQ(made, 1);
  ASSERT_NE(frame()->HistogramWindow(), nullptr);
  EXPECT_TRUE(frame()->HistogramWindow()->isVisible());
  EXPECT_EQ(frame()->QueryCommand(32876).checked().value_or(0), 1);
  frame()->HistogramWindow()->hide();
  EXPECT_EQ(frame()->QueryCommand(32876).checked().value_or(1), 0);
}

TEST_F(MainFrameTest, ARightClickOnATabOffersSaveSaveAsAndCloseForThatDocument) {
  Start();
  // Each of the two commands opens a document; with the start page that makes three.
  frame()->ExecuteCommand(32773);
  frame()->ExecuteCommand(32910);
  Pump();
  ASSERT_EQ(documents().size(), 3u);
  ui::Document* picture = documents()[1];
  auto* tabs = frame()->MdiArea().findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->count(), 3);
  // Has to be queued before the click, because the menu asks for its answer while the click is
  // being handled.
  dialogs->AnswerPopupMenu(ui::res::ID_FILE_CLOSE);
  const QPoint at = tabs->tabRect(1).center();
  // The event carries the point twice, in the tab bar's coordinates and in the screen's. The press
  // alone brings up the menu; no release is sent.
  QMouseEvent press(QEvent::MouseButtonPress, at, tabs->mapToGlobal(at), Qt::RightButton,
                    Qt::RightButton, Qt::NoModifier);
  QCoreApplication::sendEvent(tabs, &press);
  Pump();
  ASSERT_FALSE(dialogs->shown().empty());
  EXPECT_EQ(dialogs->shown().back().items,
            (QStringList{QStringLiteral("Save"), QStringLiteral("Save &As..."),
                         QStringLiteral("Close")}));
  const auto left = documents();
  EXPECT_EQ(left.size(), 2u);
  // The document has been closed by now, so its pointer serves as an address to compare and is not
  // followed.
  EXPECT_EQ(std::find(left.begin(), left.end(), picture), left.end());
}

TEST_F(MainFrameTest, ACapturedWindowOpensAsANumberedDocumentAndAnOffScreenOneDoesNot) {
  ColouredWindow target(QColor(200, 30, 40), QRect(40, 30, 120, 80));
  std::optional<quintptr> chosen = static_cast<quintptr>(target.winId());
  Start();
  // Captures chosen by reference, so that the reset further down turns the same maker into a
  // cancelled choice.
  app->Windows().choose_window_to_capture = [&chosen](QWidget*) { return chosen; };
  EXPECT_TRUE(frame()->QueryCommand(32789).enabled().value_or(false));
  app->ImageTitleCounter = 2;
  frame()->ExecuteCommand(32789);
  ASSERT_EQ(documents().size(), 2u);
  EXPECT_EQ(last_document()->GetTitle(), QStringLiteral("Captured Image 2"));
  const CxImage* image = image_document(last_document())->GetImage();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetWidth(), 120u);
  EXPECT_EQ(image->GetHeight(), 80u);
  // The middle of the 120 by 80 picture, well away from its edges.
  EXPECT_EQ(CxImage::RGBQUADtoRGB(image->GetPixelColor(60, 40, false)), RGB(200, 30, 40));

  // Wholly off the screen: nothing to capture, no document.
  target.move(-500, -500);
  // Lets the move take effect before the capture reads the window's place.
  Pump();
  frame()->ExecuteCommand(32789);
  EXPECT_EQ(documents().size(), 2u);
  // Cancelled: nothing either.
  chosen.reset();
  frame()->ExecuteCommand(32789);
  EXPECT_EQ(documents().size(), 2u);
}

class ListenerTest : public AppTest {
 protected:
  // Records the device events and when it goes away.
  class RecordingListener : public CameraListener {
   public:
    // Both pointers lead into the fixture, so the events and the flag can be read after the
    // listener is gone.
    RecordingListener(std::vector<std::pair<WPARAM, LPARAM>>* events, bool* deleted)
        : events_(events), deleted_(deleted) {}
    // The frame owns the listener, so the flag is how the test learns of its deletion.
    ~RecordingListener() override { *deleted_ = true; }
    LRESULT OnDeviceChange(WPARAM event, LPARAM data) override {
      events_->push_back({event, data});
      return 1;
    }

   private:
    std::vector<std::pair<WPARAM, LPARAM>>* events_;
    bool* deleted_;
  };

  void ConfigureWindows(ProgramWindows& windows) override {
    // The maker receives the main frame's handle, which the test compares with the frame's own.
    windows.make_camera_listener = [this](HWND main_frame) {
      registered_with = main_frame;
      return std::make_unique<RecordingListener>(&events, &deleted);
    };
  }

  HWND registered_with = nullptr;
  std::vector<std::pair<WPARAM, LPARAM>> events;
  bool deleted = false;
};

TEST_F(ListenerTest, DeviceEventsGoToTheListenerUntilTheFrameCloses) {
  Start();
  EXPECT_EQ(registered_with, frame()->GetSafeHwnd());
  // Both values must reach the listener unchanged, and the 1 it returns must come back as the
  // message's answer.
  EXPECT_EQ(SendMessage(frame()->GetSafeHwnd(), ui::WM_DEVICECHANGE, 0x8004, 77), 1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, 0x8004u);
  EXPECT_EQ(events[0].second, 77);
  // Handling an event must not end the listener; closing the frame does.
  EXPECT_FALSE(deleted);
  frame()->close();
  Pump();
  EXPECT_TRUE(deleted);
}

}  // namespace
}  // namespace app::test
