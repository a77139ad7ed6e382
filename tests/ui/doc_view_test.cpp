// Documents, views, frames, the template and the recent-file list.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMouseEvent>
#include <QTabBar>
#include <QTemporaryDir>
#include <QUrl>
#include <vector>

#include "gui_test_util.h"
#include "test_app.h"
#include "ui/framework/scripted_dialog_service.h"
#include "ui/framework/window_messages.h"

namespace ui::test {
namespace {

// The members depend on their declaration order: the temporary folder and the scripted dialogs
// exist before the application is built, and the application is destroyed before either of them.
// GoogleTest builds a new fixture for each test, so each starts with its own folder and
// application.
class DocView : public ::testing::Test {
 protected:
  // Creates an empty file in the test's folder; the QFile destructor closes it, so it can be
  // opened again at once. A failed open is only an EXPECT, so the test carries on and still gets
  // the path.
  QString MakeFile(const QString& name) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return path;
  }

  QTemporaryDir dir;
  ScopedScriptedDialogs dialogs;
  TestApplication app;
};

// Document a gets two views and b one, so the test can tell "the other views of this document"
// from "the other views in the application".
TEST_F(DocView, UpdateAllViewsWithAHintReachesTheOtherViewsOnly) {
  TestDocument* a = app.NewDocument();
  TestDocument* b = app.NewDocument();
  // NewDocument() already made the first frame. A further frame on the same document takes two
  // steps: create it, then run its initial update.
  ChildFrame* second = app.Template().CreateNewFrame(a);
  app.Template().InitialUpdateFrame(second, a);
  ASSERT_EQ(a->Views().size(), 2u);
  TestView* a1 = ViewOf(a, 0);
  TestView* a2 = ViewOf(a, 1);
  TestView* b1 = ViewOf(b);
  // Updates recorded while the frames were set up are dropped here, so the counts below start from
  // zero.
  a1->updates.clear();
  a2->updates.clear();
  b1->updates.clear();

  // The view passed as sender is skipped, because it already knows about its own change. Here a2
  // gets one update with a1 as sender and hint 1025, while a1 gets none.
  a->UpdateAllViews(a1, 1025);
  EXPECT_TRUE(a1->updates.empty());
  ASSERT_EQ(a2->updates.size(), 1u);
  EXPECT_EQ(a2->updates[0].sender, a1);
  EXPECT_EQ(a2->updates[0].hint, 1025);
  EXPECT_TRUE(b1->updates.empty());

  // With a null sender no view is skipped: a1 goes from 0 to 1, a2 from 1 to 2, and b1 stays at 0
  // because it belongs to the other document.
  a->UpdateAllViews(nullptr, 0);
  EXPECT_EQ(a1->updates.size(), 1u);
  EXPECT_EQ(a2->updates.size(), 2u);
  EXPECT_TRUE(b1->updates.empty());
  // Two views of one document are told apart in their captions.
  EXPECT_EQ(second->windowTitle(), a->GetTitle() + ":2");
}

// The numbers count new documents within one application, so exact titles can be expected only
// because the fixture is new for this test.
TEST_F(DocView, NewDocumentsGetNumberedTitlesFramesAndOneInitialUpdate) {
  TestDocument* first = app.NewDocument();
  TestDocument* second = app.NewDocument();
  EXPECT_EQ(first->GetTitle(), QStringLiteral("QvView1"));
  EXPECT_EQ(second->GetTitle(), QStringLiteral("QvView2"));
  EXPECT_EQ(ViewOf(first)->initial_updates, 1);
  EXPECT_EQ(app.frame->ChildFrames().size(), 2u);
  EXPECT_EQ(app.frame->MdiArea().viewMode(), QMdiArea::TabbedView);
  // The document created last is the active one; several tests below rely on this.
  EXPECT_EQ(app.frame->GetActiveDocument(), second);
  EXPECT_EQ(app.frame->MDIGetActive()->windowTitle(), QStringLiteral("QvView2"));
}

TEST_F(DocView, OpeningAFileTakesItsNameAndOpeningItAgainOnlyActivatesIt) {
  const QString path = MakeFile("slide.bmp");
  Document* doc = app.OpenDocumentFile(path);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetTitle(), QStringLiteral("slide.bmp"));
  EXPECT_EQ(doc->GetPathName(), QFileInfo(path).absoluteFilePath());
  // Another document takes over the active place first; otherwise the last check would pass even
  // if reopening activated nothing.
  app.NewDocument();
  // The same pointer and a frame count still at 2 show that no second document was loaded for the
  // path. A duplicate would have made it 3.
  EXPECT_EQ(app.OpenDocumentFile(path), doc);
  EXPECT_EQ(app.frame->ChildFrames().size(), 2u);
  EXPECT_EQ(app.frame->GetActiveDocument(), doc);
}

// The file is never created, so the open fails. The returned null is only part of the contract: no
// document, no frame and no recent-file entry may remain either.
TEST_F(DocView, AFileThatCannotBeOpenedLeavesNothingBehind) {
  EXPECT_EQ(app.OpenDocumentFile(dir.filePath("missing.bmp")), nullptr);
  Pump();
  EXPECT_TRUE(app.Template().Documents().empty());
  EXPECT_TRUE(app.frame->ChildFrames().empty());
  EXPECT_EQ(app.RecentFiles().Count(), 0);
}

TEST_F(DocView, ClosingAModifiedDocumentAsksAndCancelKeepsIt) {
  TestDocument* doc = app.NewDocument();
  doc->SetModifiedFlag();
  ChildFrame* frame = ViewOf(doc)->GetParentFrame();

  // Answers are scripted before the action that raises the dialog, because close() runs the whole
  // question before it returns.
  dialogs->AnswerMessageBox(IDCANCEL);
  EXPECT_FALSE(frame->close());
  // Comparing the whole list also proves that exactly one question was asked. The text is the
  // "Save changes to %1?" string with the document title filled in.
  EXPECT_EQ(dialogs->MessageTexts(), QStringList{"Save changes to QvView1?"});
  EXPECT_EQ(app.Template().Documents().size(), 1u);

  // IDNO discards the changes, so the same close now succeeds and takes both the document and its
  // frame with it.
  dialogs->AnswerMessageBox(IDNO);
  EXPECT_TRUE(frame->close());
  Pump();
  EXPECT_TRUE(app.Template().Documents().empty());
  EXPECT_TRUE(app.frame->ChildFrames().empty());
}

TEST_F(DocView, AnsweringYesSavesToTheChosenFileBeforeClosing) {
  TestDocument* doc = app.NewDocument();
  doc->SetModifiedFlag();
  const QString target = dir.filePath("saved.bmp");
  // Two answers are needed: yes to the save question, then a file name, since a new document has
  // no path to save to.
  dialogs->AnswerMessageBox(IDYES);
  dialogs->AnswerFile(target);
  TestDocument* observed = doc;
  std::vector<QString> saved;
  // The document is gone after the close; copy what it saw first.
  doc->fail_save = false;
  // SaveModified() is called directly instead of closing the frame, so doc stays valid for the
  // checks that follow.
  EXPECT_TRUE(doc->SaveModified());
  saved = observed->saved_to;
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0], target);
  // A successful save clears the modified flag, takes the title from the file name and puts the
  // path at the top of the recent files.
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(doc->GetTitle(), QStringLiteral("saved.bmp"));
  EXPECT_EQ(app.RecentFiles().At(0), QFileInfo(target).absoluteFilePath());
}

TEST_F(DocView, AFailedSaveToANewFileRemovesThePartFile) {
  TestDocument* doc = app.NewDocument();
  doc->fail_save = true;
  const QString target = dir.filePath("broken.png");
  dialogs->AnswerFile(target);
  // An empty path makes DoSave() ask for a name, which is where the scripted file answer is used.
  // As the target did not exist before, a failed save must leave no file there and must not rename
  // the document.
  EXPECT_FALSE(doc->DoSave({}));
  EXPECT_FALSE(QFile::exists(target));
  EXPECT_EQ(doc->GetTitle(), QStringLiteral("QvView1"));
}

// The save question belongs to closing the document, not a frame. While another view remains, a
// modified document can lose a frame without a prompt.
TEST_F(DocView, ClosingOneOfTwoFramesDoesNotAsk) {
  TestDocument* doc = app.NewDocument();
  ChildFrame* second = app.Template().CreateNewFrame(doc);
  app.Template().InitialUpdateFrame(second, doc);
  doc->SetModifiedFlag();
  EXPECT_TRUE(second->close());
  Pump();
  // No answer was scripted, and the empty list of shown dialogs proves that none was asked for.
  EXPECT_TRUE(dialogs->shown().empty());
  EXPECT_EQ(doc->Views().size(), 1u);
  EXPECT_EQ(app.Template().Documents().size(), 1u);
}

TEST_F(DocView, CloseAllClosesEveryDocumentWithoutAsking) {
  for (int i = 0; i < 3; ++i)
    app.NewDocument()->SetModifiedFlag();
  // Passing false closes the documents without asking, so the modified flags set above have no
  // effect and the changes are dropped.
  app.CloseAllDocuments(false);
  Pump();
  EXPECT_TRUE(dialogs->shown().empty());
  EXPECT_TRUE(app.Template().Documents().empty());
  EXPECT_TRUE(app.frame->ChildFrames().empty());
  EXPECT_EQ(app.frame->GetActiveView(), nullptr);
}

// Cancel has to stop the close of the whole application window: the document stays and the window
// handle is still valid. After IDNO the same call closes everything, and GetSafeHwnd() gives null.
TEST_F(DocView, ClosingTheMainFrameAsksEachModifiedDocumentAndCancelStopsIt) {
  app.NewDocument()->SetModifiedFlag();
  dialogs->AnswerMessageBox(IDCANCEL);
  EXPECT_FALSE(app.frame->close());
  EXPECT_EQ(app.Template().Documents().size(), 1u);
  EXPECT_TRUE(IsWindow(app.frame->GetSafeHwnd()));
  dialogs->AnswerMessageBox(IDNO);
  EXPECT_TRUE(app.frame->close());
  EXPECT_TRUE(app.Template().Documents().empty());
  EXPECT_EQ(app.frame->GetSafeHwnd(), nullptr);
}

TEST_F(DocView, FileCloseCommandClosesTheActiveDocument) {
  TestDocument* keep = app.NewDocument();
  app.NewDocument();
  // The command goes to the main frame but acts on the active document, here the second one.
  // Afterwards the remaining document must have become active.
  EXPECT_TRUE(app.frame->ExecuteCommand(res::ID_FILE_CLOSE));
  Pump();
  ASSERT_EQ(app.Template().Documents().size(), 1u);
  EXPECT_EQ(app.Template().Documents().front(), keep);
  EXPECT_EQ(app.frame->GetActiveDocument(), keep);
}

TEST_F(DocView, WmCloseSentToAChildFrameClosesItsDocument) {
  TestDocument* doc = app.NewDocument();
  ChildFrame* frame = ViewOf(doc)->GetParentFrame();
  // The handle is copied first because the frame must not be used after the message. SendMessage()
  // returns only once the message is handled, so the handle can be checked right away.
  const HWND hwnd = frame->GetSafeHwnd();
  SendMessage(hwnd, ui::WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(hwnd));
  Pump();
  EXPECT_TRUE(app.Template().Documents().empty());
}

TEST_F(DocView, RecentFilesKeepNineNewestFirstAndAReopenedFileMovesToTheTop) {
  std::vector<QString> paths;
  // Eleven files are two more than the list holds. Opened in order 0 to 10, paths[10] ends at
  // index 0 and paths[2] at index 8, while paths[0] and paths[1] fall off the end.
  for (int i = 0; i < 11; ++i)
    paths.push_back(MakeFile(QStringLiteral("f%1.bmp").arg(i)));
  for (const auto& path : paths) {
    Document* doc = app.OpenDocumentFile(path);
    ASSERT_NE(doc, nullptr);
  }
  RecentFileList& mru = app.RecentFiles();
  ASSERT_EQ(mru.Count(), 9);
  EXPECT_EQ(mru.At(0), QFileInfo(paths[10]).absoluteFilePath());
  EXPECT_EQ(mru.At(8), QFileInfo(paths[2]).absoluteFilePath());

  // Closing everything first means the next open has to load the file again rather than activate a
  // document that is still open.
  app.CloseAllDocuments(false);
  Pump();
  // paths[5] stood at index 5 and moves to 0, which pushes paths[10] to 1. The count stays at 9
  // and the path occurs once, so the entry was moved, not added again.
  ASSERT_NE(app.OpenDocumentFile(paths[5]), nullptr);
  EXPECT_EQ(mru.Count(), 9);
  EXPECT_EQ(mru.At(0), QFileInfo(paths[5]).absoluteFilePath());
  EXPECT_EQ(mru.At(1), QFileInfo(paths[10]).absoluteFilePath());
  EXPECT_EQ(mru.Files().count(QFileInfo(paths[5]).absoluteFilePath()), 1);
  // Menu text counts from 1, marks the digit as the mnemonic and shows the file name without its
  // folder.
  EXPECT_EQ(mru.MenuText(0), QStringLiteral("&1 f5.bmp"));

  // The list lives in the profile: a later run starts with it.
  RecentFileList reread(9);
  reread.ReadList(app.GetProfile());
  EXPECT_EQ(reread.Files(), mru.Files());
}

TEST_F(DocView, RecentFileMenuShowsTheFilesAndDropsOneThatIsGone) {
  const QString kept = MakeFile("kept.bmp");
  const QString gone = MakeFile("gone.bmp");
  app.OpenDocumentFile(kept);
  app.OpenDocumentFile(gone);
  app.CloseAllDocuments(false);
  Pump();
  // The file is deleted only after it has entered the list. The menu refresh still shows it, so a
  // missing file is noticed when it is chosen, not when the menu is drawn.
  QFile::remove(gone);
  app.frame->UpdateCommandUI();
  CommandBars& bars = app.frame->Bars();
  EXPECT_EQ(bars.FindAction(res::ID_FILE_MRU_FILE1)->text(), QStringLiteral("&1 gone.bmp"));
  EXPECT_EQ(bars.FindAction(res::ID_FILE_MRU_FILE1 + 1)->text(), QStringLiteral("&2 kept.bmp"));
  EXPECT_FALSE(bars.FindAction(res::ID_FILE_MRU_FILE1 + 2)->isVisible());

  // The first slot is the deleted file, opened last. The command counts as handled even though the
  // open fails, and the failure removes the entry, leaving kept.bmp alone.
  EXPECT_TRUE(app.frame->ExecuteCommand(res::ID_FILE_MRU_FILE1));
  EXPECT_EQ(app.RecentFiles().Files(), QStringList{QFileInfo(kept).absoluteFilePath()});
}

}  // namespace
}  // namespace ui::test

namespace ui::test {
namespace {

TEST_F(DocView, MainCaptionShowsTheActiveDocument) {
  EXPECT_EQ(app.frame->windowTitle(), QStringLiteral("Orvex"));
  TestDocument* first = app.NewDocument();
  app.NewDocument();
  EXPECT_EQ(app.frame->windowTitle(), QStringLiteral("Orvex - QvView2"));
  // The first document must be active before its title changes, because the main caption follows
  // the active document only.
  ViewOf(first)->GetParentFrame()->MDIActivate();
  first->SetTitle(QStringLiteral("Captured Image 1"));
  EXPECT_EQ(app.frame->windowTitle(), QStringLiteral("Orvex - Captured Image 1"));
  app.CloseAllDocuments(false);
  Pump();
  EXPECT_EQ(app.frame->windowTitle(), QStringLiteral("Orvex"));
}

TEST_F(DocView, DroppedFilesOpenAsDocuments) {
  app.frame->DragAcceptFiles();
  const QString path = MakeFile("dropped.tif");
  EXPECT_TRUE(app.frame->acceptDrops());
  // Two URLs go in and 1 comes back: only the local file is opened and counted, and the web
  // address is skipped.
  EXPECT_EQ(app.frame->OpenDroppedFiles(
                {QUrl::fromLocalFile(path), QUrl(QStringLiteral("https://example.invalid/x.bmp"))}),
            1);
  ASSERT_EQ(app.Template().Documents().size(), 1u);
  EXPECT_EQ(app.Template().Documents().front()->GetTitle(), QStringLiteral("dropped.tif"));
}

}  // namespace
}  // namespace ui::test

namespace ui::test {
namespace {

TEST_F(DocView, RightClickOnATabActivatesItsFrameAndAsksForTheTabMenu) {
  // Overrides the menu hook to record which frame it was called for, so no real menu has to open.
  struct TabFrame : TestMainFrame {
    void OnTabContextMenu(ChildFrame* frame, QPoint) override { clicked = frame; }
    ChildFrame* clicked = nullptr;
  };
  auto tabs = std::make_unique<TabFrame>();
  TabFrame* frame = tabs.get();
  // The new main window must be set before documents are created, so that their child frames and
  // tabs land in it. It is also sized and shown so that the tab bar has real geometry to click on.
  app.SetMainWindow(frame);
  frame->resize(800, 600);
  frame->show();
  TestDocument* first = app.NewDocument();
  app.NewDocument();
  Pump();
  auto* bar = frame->MdiArea().findChild<QTabBar*>();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->count(), 2);
  // Tab 0 belongs to the first document while the second is active, so the right click has to
  // change the active frame as well as report it.
  const QPoint at = bar->tabRect(0).center();
  QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::RightButton,
                    Qt::RightButton, Qt::NoModifier);
  QCoreApplication::sendEvent(bar, &press);
  EXPECT_EQ(frame->clicked, ViewOf(first)->GetParentFrame());
  EXPECT_EQ(frame->GetActiveDocument(), first);
  // The local frame dies at the end of this test, before the fixture's application. Its documents
  // are closed and the fixture's own frame is put back first, so the application keeps no pointer
  // to a destroyed window.
  app.CloseAllDocuments(false);
  app.SetMainWindow(app.frame.get());
  Pump();
}

}  // namespace
}  // namespace ui::test

namespace ui::test {
namespace {

TEST(CommandLine, EveryOptionInEveryFormAndTheFilesAfterThem) {
  const CommandLineOption simulate{"simulate-camera", "A simulated camera.", "model"};
  const std::vector<CommandLineOption> program{simulate};
  // Each row gives the arguments and everything expected from them. Options work with two dashes,
  // one dash or a slash, in either case. An option that takes a value accepts it after "=" or as
  // the next argument, so "--simulate-camera xomii a.png" leaves only a.png as a file.
  const struct {
    QStringList args;
    QStringList files;
    bool splash;
    bool help;
    bool version;
    QString simulate;  // "-" when not given
    bool error;
  } cases[] = {
      {{}, {}, true, false, false, "-", false},
      {{"slide.jpg"}, {"slide.jpg"}, true, false, false, "-", false},
      {{"--nosplash"}, {}, false, false, false, "-", false},
      {{"-nosplash"}, {}, false, false, false, "-", false},
      {{"/nosplash"}, {}, false, false, false, "-", false},
      {{"-NOSPLASH", "/data/a.tif", "b.tif"},
       {"/data/a.tif", "b.tif"},
       false,
       false,
       false,
       "-",
       false},
      {{"--NoSplash"}, {}, false, false, false, "-", false},
      {{"--help"}, {}, true, true, false, "-", false},
      {{"-h"}, {}, true, true, false, "-", false},
      {{"-?"}, {}, true, true, false, "-", false},
      {{"/?"}, {}, true, true, false, "-", false},
      {{"/help"}, {}, true, true, false, "-", false},
      {{"--version"}, {}, true, false, true, "-", false},
      {{"-v"}, {}, true, false, true, "-", false},
      {{"/VERSION"}, {}, true, false, true, "-", false},
      {{"--simulate-camera=xav"}, {}, true, false, false, "xav", false},
      {{"--simulate-camera", "xomii", "a.png"}, {"a.png"}, true, false, false, "xomii", false},
      {{"-simulate-camera=v4l2"}, {}, true, false, false, "v4l2", false},
      {{"/simulate-camera=xav"}, {}, true, false, false, "xav", false},
      // After "--" everything is a file, dashes and all.
      {{"--", "-nosplash", "--help"}, {"-nosplash", "--help"}, true, false, false, "-", false},
      {{"--frobnicate", "a.png"}, {"a.png"}, true, false, false, "-", true},
      {{"-x"}, {}, true, false, false, "-", true},
      {{"--simulate-camera"}, {}, true, false, false, "-", true},
      // A slash word that is no option is a path like any other.
      {{"/frobnicate"}, {"/frobnicate"}, true, false, false, "-", false},
  };
  for (const auto& c : cases) {
    // Adds the arguments to any failure message, which otherwise would not say which row failed.
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const CommandLineInfo info = ParseCommandLine(c.args, program);
    EXPECT_EQ(info.file_names, c.files);
    // value(0) gives an empty string when there are no files, so one check covers both cases. The
    // shell command follows the same rule: open with at least one file, otherwise new.
    EXPECT_EQ(info.file_name, c.files.value(0));
    EXPECT_EQ(info.shell_command, c.files.isEmpty() ? CommandLineInfo::Shell::kFileNew
                                                    : CommandLineInfo::Shell::kFileOpen);
    EXPECT_EQ(info.show_splash, c.splash);
    EXPECT_EQ(info.show_help, c.help);
    EXPECT_EQ(info.show_version, c.version);
    EXPECT_EQ(info.values.value("simulate-camera", "-"), c.simulate);
    // An error does not stop the parsing: the row with "--frobnicate" expects an error and still
    // gets a.png as a file.
    EXPECT_EQ(!info.error.isEmpty(), c.error) << info.error.toStdString();
  }
}

TEST(CommandLine, AnExistingPathIsNeverTakenForASlashOptionAndTheHelpListsEveryOption) {
  // With an option named "tmp", "/tmp" could be its slash form, but the
  // folder exists: a path wins.
  const CommandLineOption tmp{"tmp", "An option named like a folder.", {}};
  // This case relies on /tmp existing on the machine, as it does on Unix-like systems. The dash
  // form below cannot be a path of that kind, so it still sets the option.
  const CommandLineInfo info = ParseCommandLine({"/tmp"}, {&tmp, 1});
  EXPECT_EQ(info.file_names, QStringList{"/tmp"});
  EXPECT_FALSE(info.values.contains("tmp"));
  EXPECT_TRUE(ParseCommandLine({"-tmp"}, {&tmp, 1}).values.contains("tmp"));

  const CommandLineOption simulate{"simulate-camera", "A simulated camera.", "model"};
  // The help text is filled in without "--help" among the arguments, and lists the built-in
  // options beside the program's own.
  const QString help = ParseCommandLine({}, {&simulate, 1}, "A camera program.").help_text;
  for (const char* text : {"--help", "--version", "--nosplash", "--simulate-camera <model>",
                           "A camera program.", "[files...]"}) {
    EXPECT_TRUE(help.contains(QLatin1String(text))) << text << " in " << help.toStdString();
  }
}

TEST_F(DocView, ShellCommandMakesTheFirstDocumentOrOpensTheNamedFile) {
  // Without arguments the shell command is "new", which makes one document. A named file is opened
  // and becomes active, and a missing one makes the call return false, so a caller can tell that
  // startup failed.
  EXPECT_TRUE(app.ProcessShellCommand(ParseCommandLine({})));
  EXPECT_EQ(app.Template().Documents().size(), 1u);
  const QString path = MakeFile("start.png");
  EXPECT_TRUE(app.ProcessShellCommand(ParseCommandLine({path})));
  EXPECT_EQ(app.frame->GetActiveDocument()->GetTitle(), QStringLiteral("start.png"));
  EXPECT_FALSE(app.ProcessShellCommand(ParseCommandLine({dir.filePath("absent.png")})));
}

}  // namespace
}  // namespace ui::test
