// The folder tree: opening a path (missing, already selected, deep), what it
// tells the list, the first exchange with the real thumbnail list, a user's
// choice, and a folder of ten thousand entries listed off the user-interface
// thread.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QSignalSpy>
#include <vector>

#include "imaging/widgets/folder_messages.h"
#include "imaging/widgets/folder_tree.h"
#include "imaging/widgets/thumbnail_list.h"
#include "tests/ui/gui_test_util.h"
#include "ui/framework/dialog_service.h"
#include "ui/framework/scripted_dialog_service.h"
#include "ui/framework/window_messages.h"

namespace imaging {
namespace {

using ui::test::Pump;
using ui::test::PumpUntil;

// The list's stand-in: its window text, and that text at each WM_SHELL_SELECT.
class RecordingList : public ui::MessageWindow {
 public:
  LRESULT WindowProc(const platform::Message& message) override {
    if (message.msg == ui::WM_SETTEXT)
      text = WindowTextOf(message.lParam);
    if (message.msg == WM_SHELL_SELECT && message.wParam == kFolderSelected)
      reports.append(text);
    return 0;
  }
  QString text;
  QStringList reports;
};

class FolderTreeTest : public ::testing::Test {
 protected:
  FolderTreeTest() : root(QDir::current().filePath(QStringLiteral("folders"))) {
    QDir(root).removeRecursively();
    QDir().mkpath(root);
  }
  ~FolderTreeTest() override {
    Pump();
    QDir(root).removeRecursively();
  }
  QString Make(const QString& relative) const {
    QDir().mkpath(root + '/' + relative);
    return root + '/' + relative;
  }

  QString root;
  ui::ScopedScriptedDialogs dialogs;
};

TEST_F(FolderTreeTest, OpeningAPathReportsOnceOrNotAtAll) {
  const QString deep = Make(QStringLiteral("a/b/c/d/e"));
  CFolderTreeCtrl tree;
  RecordingList list;
  // Pairing reports the current selection: the root.
  tree.AssociateList(list.GetSafeHwnd());
  EXPECT_EQ(list.reports, QStringList{QStringLiteral("/")});
  list.reports.clear();

  // Walking down through four folders tells the list once, of the last.
  tree.SelectPath(deep);
  EXPECT_EQ(list.reports, QStringList{deep + '/'});
  EXPECT_EQ(tree.currentIndex(), tree.IndexOf(deep));
  EXPECT_TRUE(tree.isExpanded(tree.IndexOf(root + QStringLiteral("/a/b"))));
  EXPECT_FALSE(tree.IsTunnelling());

  // The folder already selected: nothing, with or without the separator.
  tree.SelectPath(deep);
  tree.SelectPath(deep + '/');
  EXPECT_EQ(list.reports.size(), 1);

  // A folder that is not there: the box with its path, nothing else.
  const QString missing = root + QStringLiteral("/none/");
  tree.SelectPath(missing);
  ASSERT_EQ(dialogs->shown().size(), 1u);
  EXPECT_EQ(dialogs->shown()[0].text, missing);
  EXPECT_EQ(dialogs->shown()[0].caption, QStringLiteral("Folder not found"));
  EXPECT_EQ(dialogs->shown()[0].type, ui::MB_ICONERROR);
  EXPECT_EQ(list.reports.size(), 1);
  EXPECT_EQ(tree.currentIndex(), tree.IndexOf(deep));
  EXPECT_EQ(tree.GetSelectedFolderPath(), deep + '/');
}

// The first exchange opens the list's folder in the tree; from then on the
// user's choice in the tree switches the list (and the save folder).
TEST_F(FolderTreeTest, TheListsFolderOpensAndTheUsersChoiceSwitchesTheList) {
  const QString pictures = Make(QStringLiteral("home/Pictures"));
  const QString other = Make(QStringLiteral("home/other"));
  QFile(other + QStringLiteral("/shot.jpg")).open(QIODevice::WriteOnly);
  QString save_path = pictures;  // as the profile gives it, without the separator
  CThumbnailListCtrl::Options options;
  options.threads = 0;
  CThumbnailListCtrl list(save_path, std::move(options));
  list.Init();
  list.RefreshItems();

  CFolderTreeCtrl tree;
  list.AssociateTree(&tree);
  EXPECT_EQ(tree.AssociatedList(), list.GetSafeHwnd());
  EXPECT_EQ(list.TreeWindow(), tree.GetSafeHwnd());
  EXPECT_EQ(tree.WindowText(), pictures + '/');
  ASSERT_TRUE(PumpUntil([&] { return tree.IsRebuilt(); }));
  EXPECT_EQ(tree.currentIndex(), tree.IndexOf(pictures));
  EXPECT_EQ(list.WindowText(), pictures + '/');
  EXPECT_EQ(save_path, pictures + '/');
  // Pairing again changes nothing.
  list.AssociateTree(&tree);
  Pump();
  EXPECT_EQ(save_path, pictures + '/');

  tree.setCurrentIndex(tree.IndexOf(other));
  EXPECT_EQ(save_path, other + '/');
  EXPECT_EQ(list.ItemTexts(), (QStringList{QStringLiteral("Video"), QStringLiteral("shot.jpg")}));
}

// A folder of ten thousand entries (ten of them folders, the rest empty
// files, which cost the disk nothing to make and remove): opening it returns
// at once, and its folders come when the model's own thread has listed it.
TEST_F(FolderTreeTest, AHugeFolderIsListedOffTheUserInterfaceThread) {
  const QString huge = Make(QStringLiteral("huge"));
  constexpr int kEntries = 10000;
  constexpr int kFolders = 10;
  for (int i = 0; i < kEntries; ++i) {
    const QByteArray path =
        QFile::encodeName(huge + QStringLiteral("/e%1").arg(i, 5, 10, QChar('0')));
    if (i % (kEntries / kFolders) == 0) {
      ASSERT_EQ(::mkdir(path.constData(), 0700), 0);
    } else {
      const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0600);
      ASSERT_GE(fd, 0);
      ::close(fd);
    }
  }
  CFolderTreeCtrl tree;
  tree.show();
  // The user has the tree open at the folder above, and opens the huge one.
  tree.SelectPath(root);
  const QModelIndex index = tree.IndexOf(huge);
  ASSERT_TRUE(index.isValid());
  ASSERT_TRUE(PumpUntil([&] { return tree.Model().rowCount(index.parent()) == 1; }));
  QSignalSpy loaded(&tree.Model(), &QFileSystemModel::directoryLoaded);
  tree.expand(index);
  EXPECT_EQ(tree.Model().rowCount(index), 0);
  // Only a guard against a hang: on a machine busy with other tests the
  // model's own thread takes more than the usual ten seconds for the listing.
  ASSERT_TRUE(PumpUntil([&] { return tree.Model().rowCount(index) == kFolders; }, 60000));
  bool heard = false;
  for (const QList<QVariant>& signal : loaded)
    heard = heard || signal.at(0).toString() == huge;
  EXPECT_TRUE(heard);
}

}  // namespace
}  // namespace imaging
