// The start page's thumbnail list: its entries and slots with a stand-in
// renderer (a file's first byte is its colour), the user's double clicks,
// deleting into the test's own trash, and the worker threads with a renderer
// held at a gate. The program's own renderer is used where a file's real
// picture matters.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <atomic>
#include <fstream>
#include <vector>

#include "imagekit/ximage.h"
#include "imaging/widgets/shell_file_op.h"
#include "imaging/widgets/thumbnail_list.h"
#include "imaging/widgets/thumbnail_list_window.h"
#include "tests/imaging/thumbnail_gate.h"
#include "tests/ui/gui_test_util.h"
#include "ui/framework/dialog_service.h"
#include "ui/framework/message_window.h"
#include "ui/framework/scripted_dialog_service.h"
#include "ui/framework/window_messages.h"
#include "ui/resources/artwork.h"

namespace imaging {
namespace {

using test::Gate;
using ui::test::Pump;
using ui::test::PumpUntil;

// The colour a stand-in thumbnail of a file whose first byte is b has.
QRgb ColourOf(int b) {
  return qRgb(50, 255 - b, b);
}

CxImage Box(int b) {
  CxImage box(kThumbnailWidth, kThumbnailHeight, 24);
  for (long y = 0; y < kThumbnailHeight; ++y) {
    for (long x = 0; x < kThumbnailWidth; ++x)
      box.SetPixelColor(x, y, RGBQUAD{static_cast<BYTE>(b), static_cast<BYTE>(255 - b), 50, 0});
  }
  return box;
}

// The main window's stand-in: records what it is sent.
class RecordingWindow : public ui::MessageWindow {
 public:
  LRESULT WindowProc(const platform::Message& message) override {
    messages.push_back(message.msg);
    return 0;
  }
  std::vector<UINT> messages;
};

class ThumbnailListTest : public ::testing::Test {
 protected:
  ThumbnailListTest() {
    // Inside the test's home, and the desktop trash is the test's own
    // ($XDG_DATA_HOME/Trash, used for files on the home's file system), also
    // when the test is run by hand outside its home.
    qputenv("HOME", QFile::encodeName(QDir::currentPath()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(QDir::current().filePath(QStringLiteral("data"))));
    root = QDir::current().filePath(QStringLiteral("pictures"));
    QDir(root).removeRecursively();
    QDir().mkpath(root);
    save_path = Folder("a");
  }
  ~ThumbnailListTest() override {
    list.reset();
    Pump();
    QDir(root).removeRecursively();
  }

  QString Folder(const QString& name) const {
    QDir().mkpath(root + '/' + name);
    return root + '/' + name + '/';
  }
  static void Write(const QString& path, int b) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(1, static_cast<char>(b)));
  }

  // A list over save_path whose thumbnails come from the stand-in renderer
  // (threads 0: made at once).
  void Make(int threads = 0) {
    CThumbnailListCtrl::Options options;
    options.threads = threads;
    options.host.main_window = [this] { return main_window.GetSafeHwnd(); };
    options.host.open_document = [this](const QString& path) { opened.append(path); };
    if (!real_trash) {
      options.host.trash = [this](const QString& path, QString* error) {
        if (path.endsWith(QStringLiteral("stuck.jpg"))) {
          *error = QStringLiteral("Permission denied");
          return false;
        }
        return QFile::moveToTrash(path);
      };
    }
    options.renderer = [this](const std::string& path, int type) {
      ++renders;
      gate.Pass();
      std::ifstream in(path, std::ios::binary);
      const int b = in.get();
      if (b < 0 || type == 0)
        return Thumbnail{};
      return Thumbnail{Thumbnail::Status::kDrawn, std::make_shared<const CxImage>(Box(b))};
    };
    list = std::make_unique<CThumbnailListCtrl>(save_path, std::move(options));
  }

  QRgb SlotColour(int slot) const { return list->Images().Image(slot).pixel(100, 90); }
  // Each file slot shows its own entry's picture.
  void ExpectSlotsMatchEntries() const {
    for (int i = 1; i < list->GetEntryCount(); ++i) {
      QFile file(list->Entry(i));
      ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << list->Entry(i).toStdString();
      const int b = static_cast<unsigned char>(file.read(1).at(0));
      EXPECT_EQ(SlotColour(i), ColourOf(b)) << "slot " << i;
    }
  }

  QString root;
  QString save_path;  // stands for the application's DefaultSavePath
  RecordingWindow main_window;
  QStringList opened;
  bool real_trash = true;
  Gate gate{true};
  std::atomic<int> renders{0};
  std::unique_ptr<CThumbnailListCtrl> list;
  ui::ScopedScriptedDialogs dialogs;
};

TEST_F(ThumbnailListTest, ThirtyFilesShowVideoAndNineteenItemsAndHoldTwenty) {
  for (int i = 1; i <= 30; ++i)
    Write(save_path + QStringLiteral("a%1.jpg").arg(i, 2, 10, QLatin1Char('0')), i);
  Write(save_path + QStringLiteral("notes.txt"), 99);
  QDir().mkpath(save_path + QStringLiteral("folder.jpg"));
  Make();
  list->Init();
  list->RefreshItems();

  EXPECT_EQ(save_path, root + QStringLiteral("/a/"));
  ASSERT_EQ(list->GetEntryCount(), 21);
  EXPECT_EQ(list->GetShownCount(), 21);
  const QStringList items = list->ItemTexts();
  ASSERT_EQ(items.size(), 20);
  EXPECT_EQ(items[0], QStringLiteral("Video"));
  // Names in order, each put first: the twentieth stands first, the first is
  // held but not shown.
  EXPECT_EQ(items[1], QStringLiteral("a20.jpg"));
  EXPECT_EQ(items[19], QStringLiteral("a02.jpg"));
  EXPECT_EQ(list->Entry(20), save_path + QStringLiteral("a01.jpg"));
  EXPECT_EQ(list->Images().GetImageCount(), 21);
  EXPECT_EQ(list->Images().Image(0), ui::res::Bitmap(CThumbnailListCtrl::kBitmapVideo));
  ExpectSlotsMatchEntries();
}

TEST_F(ThumbnailListTest, CapturesComeFirstOrRedrawOrSwitchTheFolder) {
  for (int i = 1; i <= 20; ++i)
    Write(save_path + QStringLiteral("a%1.jpg").arg(i, 2, 10, QLatin1Char('0')), i);
  Make();
  list->Init();
  list->RefreshItems();

  // A new capture stands right after "Video"; the last file drops out.
  Write(save_path + QStringLiteral("new.jpg"), 40);
  list->AddFile(save_path + QStringLiteral("new.jpg"));
  EXPECT_EQ(list->GetEntryCount(), 21);
  EXPECT_EQ(list->ItemTexts()[1], QStringLiteral("new.jpg"));
  EXPECT_EQ(list->Entry(20), save_path + QStringLiteral("a02.jpg"));
  ExpectSlotsMatchEntries();

  // The same name again only draws it anew.
  Write(save_path + QStringLiteral("a10.jpg"), 77);
  const QStringList before = list->ItemTexts();
  list->AddFile(save_path + QStringLiteral("a10.jpg"));
  EXPECT_EQ(list->ItemTexts(), before);
  EXPECT_EQ(list->GetEntryCount(), 21);
  ExpectSlotsMatchEntries();

  // Names keep their case: "NEW.jpg" is another file.
  Write(save_path + QStringLiteral("NEW.jpg"), 41);
  list->AddFile(save_path + QStringLiteral("NEW.jpg"));
  EXPECT_EQ(list->ItemTexts()[1], QStringLiteral("NEW.jpg"));
  EXPECT_EQ(list->ItemTexts()[2], QStringLiteral("new.jpg"));

  // A capture written elsewhere switches the list, and the save folder.
  const QString other = Folder("b");
  Write(other + QStringLiteral("x.jpg"), 5);
  Write(other + QStringLiteral("elsewhere.jpg"), 6);
  list->AddFile(other + QStringLiteral("elsewhere.jpg"));
  EXPECT_EQ(save_path, other);
  EXPECT_EQ(list->ItemTexts(), (QStringList{QStringLiteral("Video"), QStringLiteral("x.jpg"),
                                            QStringLiteral("elsewhere.jpg")}));
  ExpectSlotsMatchEntries();
  // And a folder of another case is another folder.
  const QString upper = Folder("B");
  Write(upper + QStringLiteral("y.jpg"), 7);
  list->SetFolder(upper);
  EXPECT_EQ(save_path, upper);
  EXPECT_EQ(list->ItemTexts(), (QStringList{QStringLiteral("Video"), QStringLiteral("y.jpg")}));
}

TEST_F(ThumbnailListTest, DoubleClicks) {
  Write(save_path + QStringLiteral("photo.jpg"), 1);
  Write(save_path + QStringLiteral("CLIP.AVI"), 2);
  Write(save_path + QStringLiteral("gone.jpg"), 3);
  Write(save_path + QStringLiteral("Ätzung #1 (x).jpg"), 4);
  Make();
  list->Init();
  list->RefreshItems();
  ASSERT_EQ(list->ItemTexts(),
            (QStringList{QStringLiteral("Video"), QStringLiteral("Ätzung #1 (x).jpg"),
                         QStringLiteral("photo.jpg"), QStringLiteral("gone.jpg"),
                         QStringLiteral("CLIP.AVI")}));

  list->OnItemDblClk(0);
  EXPECT_EQ(main_window.messages, std::vector<UINT>{CThumbnailListCtrl::WM_OPEN_CAMERA});
  list->OnItemDblClk(4);  // videos do not open, whatever the case of their name
  list->OnItemDblClk(-1);
  EXPECT_TRUE(opened.isEmpty());
  list->OnItemDblClk(2);
  list->OnItemDblClk(1);
  EXPECT_EQ(opened, (QStringList{save_path + QStringLiteral("photo.jpg"),
                                 save_path + QStringLiteral("Ätzung #1 (x).jpg")}));
  // A file that went away leaves the list instead.
  QFile::remove(save_path + QStringLiteral("gone.jpg"));
  list->OnItemDblClk(3);
  EXPECT_EQ(opened.size(), 2);
  EXPECT_EQ(list->GetEntryCount(), 4);
  EXPECT_FALSE(list->ItemTexts().contains(QStringLiteral("gone.jpg")));
  ExpectSlotsMatchEntries();
}

// Del with three pictures chosen asks once; Yes moves the three into the
// trash, No keeps them; "Video" is never deleted.
TEST_F(ThumbnailListTest, DeleteAsksOnceAndMovesTheChosenFilesToTheTrash) {
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "Ätzung.jpg"})
    Write(save_path + QString::fromUtf8(name), 1);
  Make();
  QWidget page;
  list->CreateWindow(&page);
  list->Init();
  list->RefreshItems();
  ThumbnailListWindow* window = list->Window();
  ASSERT_NE(window, nullptr);
  // Names of other scripts sort after the Latin ones, so the list begins
  // with them.
  ASSERT_EQ(list->ItemTexts(), (QStringList{QStringLiteral("Video"), QStringLiteral("Ätzung.jpg"),
                                            QStringLiteral("d.jpg"), QStringLiteral("c.jpg"),
                                            QStringLiteral("b.jpg"), QStringLiteral("a.jpg")}));

  window->SelectItems({1, 3, 4});
  dialogs->AnswerMessageBox(ui::IDNO);
  QTest::keyClick(window, Qt::Key_Delete);
  EXPECT_EQ(list->GetEntryCount(), 6);

  window->SelectItems({0, 1, 2, 4});  // "Video", Ätzung, d, b
  dialogs->AnswerMessageBox(ui::IDYES);
  SendMessage(list->CommandWindow(), ui::WM_COMMAND, CThumbnailListCtrl::ID_DELETE_IMAGE, 0);
  ASSERT_EQ(dialogs->shown().size(), 2u);
  for (const auto& shown : dialogs->shown()) {
    EXPECT_EQ(shown.text, QStringLiteral("Do you want to delete the image?"));
    EXPECT_EQ(shown.caption, QStringLiteral("Attention"));
    EXPECT_EQ(shown.type, ui::MB_YESNO | ui::MB_ICONQUESTION);
  }
  EXPECT_EQ(list->ItemTexts(), (QStringList{QStringLiteral("Video"), QStringLiteral("c.jpg"),
                                            QStringLiteral("a.jpg")}));
  const QString trash = QDir::current().filePath(QStringLiteral("data/Trash/files/"));
  for (const char* name : {"d.jpg", "b.jpg", "Ätzung.jpg"}) {
    EXPECT_FALSE(QFileInfo::exists(save_path + QString::fromUtf8(name))) << name;
    EXPECT_TRUE(QFileInfo::exists(trash + QString::fromUtf8(name))) << name;
  }
  EXPECT_TRUE(QFileInfo::exists(save_path + QStringLiteral("a.jpg")));
  ExpectSlotsMatchEntries();

  // The context menu of a file offers Delete, which asks the same.
  window->SelectItems({1});
  dialogs->AnswerPopupMenu(CThumbnailListCtrl::ID_DELETE_IMAGE);
  dialogs->AnswerMessageBox(ui::IDYES);
  list->OnItemRClick(1, QPoint(10, 10));
  list->OnItemRClick(0, QPoint(10, 10));  // none for "Video"
  ASSERT_EQ(dialogs->shown().size(), 4u);
  EXPECT_EQ(dialogs->shown()[2].kind, ui::ScriptedDialogService::Kind::kPopupMenu);
  EXPECT_EQ(dialogs->shown()[2].items, QStringList{QStringLiteral("&Delete")});
  EXPECT_EQ(list->ItemTexts(), (QStringList{QStringLiteral("Video"), QStringLiteral("a.jpg")}));
}

// A file that cannot go to the trash keeps its entry, and the user is told.
TEST_F(ThumbnailListTest, AFailedTrashMoveKeepsTheEntryAndSaysSo) {
  for (const char* name : {"ok.jpg", "stuck.jpg", "fine.jpg"})
    Write(save_path + QString::fromUtf8(name), 1);
  real_trash = false;
  Make();
  QWidget page;
  list->CreateWindow(&page);
  list->Init();
  list->RefreshItems();
  ASSERT_EQ(list->ItemTexts(), (QStringList{QStringLiteral("Video"), QStringLiteral("stuck.jpg"),
                                            QStringLiteral("ok.jpg"), QStringLiteral("fine.jpg")}));
  list->Window()->SelectItems({1, 2, 3});
  dialogs->AnswerMessageBox(ui::IDYES);
  list->OnDeleteImage();
  EXPECT_EQ(list->ItemTexts(), (QStringList{QStringLiteral("Video"), QStringLiteral("stuck.jpg")}));
  EXPECT_TRUE(QFileInfo::exists(save_path + QStringLiteral("stuck.jpg")));
  ASSERT_EQ(dialogs->MessageTexts().size(), 2);
  EXPECT_EQ(dialogs->MessageTexts()[1], QStringLiteral("Could not move to the trash:\n") +
                                            save_path +
                                            QStringLiteral("stuck.jpg (Permission denied)"));
  EXPECT_EQ(dialogs->shown()[1].type, ui::MB_OK | ui::MB_ICONERROR);
  ExpectSlotsMatchEntries();
}

// Where no trash can be made (the data folder cannot exist), the file stays
// where it was and the reason is given; nothing is left in the current
// folder (Qt files such a move under a relative "files" folder and calls it
// done). The permanent delete removes.
TEST_F(ThumbnailListTest, AFileNoTrashCanTakeStaysWhereItWas) {
  const QString path = save_path + QStringLiteral("keep.jpg");
  Write(path, 1);
  Write(QDir::current().filePath(QStringLiteral("plain")), 2);
  qputenv("XDG_DATA_HOME",
          QFile::encodeName(QDir::current().filePath(QStringLiteral("plain/data"))));
  CShellFileOp operation;
  EXPECT_FALSE(operation.Delete(path, false));
  EXPECT_FALSE(operation.LastError().isEmpty());
  EXPECT_TRUE(QFileInfo::exists(path));
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("files")));
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("info")));

  EXPECT_TRUE(operation.Delete(path, true));
  EXPECT_TRUE(operation.LastError().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_FALSE(operation.Delete(path, true));
  EXPECT_FALSE(operation.LastError().isEmpty());
  QFile::remove(QStringLiteral("plain"));
}

// The program's own thumbnails: a picture, and the placeholder for a file
// that cannot be read.
TEST_F(ThumbnailListTest, UnreadableFilesShowThePlaceholder) {
  CxImage picture(64, 48, 24);
  picture.Clear(200);
  ASSERT_TRUE(picture.Save(QFile::encodeName(save_path + QStringLiteral("fine.png")).constData(),
                           CXIMAGE_FORMAT_PNG));
  QFile(save_path + QStringLiteral("empty.jpg")).open(QIODevice::WriteOnly);
  CThumbnailListCtrl::Options options;
  options.threads = 0;
  list = std::make_unique<CThumbnailListCtrl>(save_path, std::move(options));
  list->Init();
  ASSERT_EQ(list->Entry(1), save_path + QStringLiteral("fine.png"));
  EXPECT_EQ(list->Images().Image(1).pixel(100, 90), qRgb(200, 200, 200));
  EXPECT_EQ(list->Images().Image(1).pixel(0, 0), qRgb(130, 130, 130));
  EXPECT_EQ(list->Images().Image(2), ui::res::Bitmap(CThumbnailListCtrl::kBitmapUnreadable));
}

// ----- the worker threads -----

TEST_F(ThumbnailListTest, TheFolderShowsBeforeAnyThumbnailIsMade) {
  for (int i = 1; i <= 25; ++i)
    Write(save_path + QStringLiteral("a%1.jpg").arg(i, 2, 10, QLatin1Char('0')), i);
  gate.Close();
  Make(2);
  list->Init();
  list->RefreshItems();
  ASSERT_EQ(list->ItemTexts().size(), 20);
  EXPECT_EQ(list->PendingCount(), 20);
  const QImage empty = list->Images().EmptyBox();
  for (int i = 1; i <= 20; ++i)
    EXPECT_EQ(list->Images().Image(i), empty) << i;

  gate.Open();
  ASSERT_TRUE(PumpUntil([&] { return list->PendingCount() == 0; }));
  ExpectSlotsMatchEntries();
}

TEST_F(ThumbnailListTest, ASwitchedFolderGetsOnlyItsOwnPictures) {
  for (int i = 1; i <= 20; ++i)
    Write(save_path + QStringLiteral("a%1.jpg").arg(i, 2, 10, QLatin1Char('0')), i);
  const QString other = Folder("b");
  for (int i = 1; i <= 12; ++i)
    Write(other + QStringLiteral("b%1.jpg").arg(i, 2, 10, QLatin1Char('0')), 100 + i);
  gate.Close();
  Make(3);
  list->Init();
  list->RefreshItems();
  // The workers hold three of the first folder's files when the user switches.
  ASSERT_TRUE(PumpUntil([&] { return renders.load() == 3; }));
  list->SetFolder(other);
  EXPECT_EQ(list->PendingCount(), 12);
  gate.Open();
  ASSERT_TRUE(
      PumpUntil([&] { return list->PendingCount() == 0 && list->ThumbnailsOutstanding() == 0; }));
  Pump();
  EXPECT_EQ(renders.load(), 15);
  ASSERT_EQ(list->GetEntryCount(), 13);
  ExpectSlotsMatchEntries();
  for (int i = 13; i < 21; ++i)
    EXPECT_EQ(list->Images().Image(i), list->Images().EmptyBox()) << i;

  // Back to the first folder: what was made is shown at once, and only the
  // three the switch cut short are not made again.
  const int before = renders.load();
  list->SetFolder(root + QStringLiteral("/a"));
  EXPECT_EQ(list->PendingCount(), 17);
  ASSERT_TRUE(PumpUntil([&] { return list->PendingCount() == 0; }));
  EXPECT_EQ(renders.load() - before, 17);
  ExpectSlotsMatchEntries();
}

TEST_F(ThumbnailListTest, ACaptureWrittenAgainShowsItsNewPicture) {
  const QString capture = save_path + QStringLiteral("capture.bmp");
  Write(capture, 10);
  Make(2);
  list->Init();
  list->RefreshItems();
  ASSERT_TRUE(PumpUntil([&] { return list->PendingCount() == 0; }));
  EXPECT_EQ(SlotColour(1), ColourOf(10));
  // The same size, and within the file system's time resolution.
  Write(capture, 20);
  list->AddFile(capture);
  ASSERT_TRUE(PumpUntil([&] { return list->PendingCount() == 0; }));
  EXPECT_EQ(SlotColour(1), ColourOf(20));
  EXPECT_EQ(list->GetEntryCount(), 2);
}

}  // namespace
}  // namespace imaging
