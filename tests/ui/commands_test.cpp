// Command routing, update handlers and the frames' bars.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "gui_test_util.h"
#include "test_app.h"
#include "ui/framework/command_bars.h"
#include "ui/framework/scripted_dialog_service.h"
#include "ui/framework/window_messages.h"

namespace ui::test {
namespace {

class Commands : public ::testing::Test {
 protected:
  // The application member is built before SetUp runs, so this drops whatever was logged during
  // its start and each test begins with an empty log.
  void SetUp() override { Log().clear(); }
  TestApplication app;
};

// The log must hold exactly one entry per command, so the test checks both who answers first and
// that nobody further along the route answers as well.
TEST_F(Commands, RouteGoesViewDocumentChildFrameMainFrameApplication) {
  TestDocument* doc = app.NewDocument();
  ASSERT_NE(doc, nullptr);
  const struct {
    UINT id;
    std::string first_handler;
  } cases[] = {
      {kAllLayers, "view 40001"},
      {kFromDocument, "document 40002 " + doc->name()},
      {kFromChildFrame, "child frame 40003"},
      {kFromMainFrame, "main frame 40004"},
      {kFromApplication, "application 40005"},
  };
  for (const auto& c : cases) {
    Log().clear();
    EXPECT_TRUE(app.frame->ExecuteCommand(c.id)) << c.id;
    EXPECT_EQ(Log(), std::vector<std::string>{c.first_handler}) << c.id;
  }
  Log().clear();
  EXPECT_FALSE(app.frame->ExecuteCommand(kNobody));
  // The enabled state is optional. Reading an unset one as true makes the check fail unless the
  // command was plainly disabled.
  EXPECT_FALSE(app.frame->QueryCommand(kNobody).enabled().value_or(true));
  EXPECT_TRUE(Log().empty());
}

// The main frame handles this command too. With a document open, the document answers it first, as
// the route test shows.
TEST_F(Commands, WithoutDocumentsTheMainFrameAndApplicationStillAnswer) {
  EXPECT_TRUE(app.frame->ExecuteCommand(kFromDocument));
  EXPECT_EQ(Log(), std::vector<std::string>{"main frame 40002"});
}

// The newest document is active at first, so the first run reaches the second document. Activating
// the first one's child frame then redirects the same command.
TEST_F(Commands, CommandsGoToTheActiveDocument) {
  TestDocument* first = app.NewDocument();
  TestDocument* second = app.NewDocument();
  ASSERT_NE(first, second);
  app.frame->ExecuteCommand(kFromDocument);
  ViewOf(first)->GetParentFrame()->MDIActivate();
  app.frame->ExecuteCommand(kFromDocument);
  EXPECT_EQ(Log(), (std::vector<std::string>{"document 40002 " + second->name(),
                                             "document 40002 " + first->name()}));
  EXPECT_EQ(app.frame->GetActiveDocument(), first);
}

TEST_F(Commands, UpdateHandlerDisablesTheMenuItemAndTheToolbarButton) {
  TestDocument* doc = app.NewDocument();
  CommandBars& bars = app.frame->Bars();
  QAction* undo = bars.FindAction(res::ID_EDIT_UNDO);
  ASSERT_NE(undo, nullptr);
  auto* button =
      qobject_cast<QToolButton*>(bars.ToolBarWidget(res::IDR_MAINFRAME, res::ID_EDIT_UNDO));
  ASSERT_NE(button, nullptr);

  // Changing the flag alone does not touch the bars; the update call carries it to the menu item
  // and the button, so it is made after each change.
  doc->can_undo = false;
  app.frame->UpdateCommandUI();
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_FALSE(button->isEnabled());
  EXPECT_FALSE(app.frame->ExecuteCommand(res::ID_EDIT_UNDO)) << "a disabled command must not run";
  EXPECT_EQ(doc->undo_calls, 0);

  doc->can_undo = true;
  doc->undo_count = 3;
  app.frame->UpdateCommandUI();
  EXPECT_TRUE(undo->isEnabled());
  EXPECT_TRUE(button->isEnabled());
  // The handler's count of 3 ends up in the text, and the shortcut follows the tab.
  EXPECT_EQ(undo->text(), QStringLiteral("Undo (3)\tCtrl+Z"));
  button->click();
  EXPECT_EQ(doc->undo_calls, 1);
}

TEST_F(Commands, CommandsWithoutHandlersAreDisabledThoseWithHandlersEnabled) {
  app.NewDocument();
  app.frame->UpdateCommandUI();
  CommandBars& bars = app.frame->Bars();
  // Mirror has no handler anywhere in this program; Open is the application's.
  ASSERT_NE(bars.FindAction(32774), nullptr);
  EXPECT_FALSE(bars.FindAction(32774)->isEnabled());
  EXPECT_TRUE(bars.FindAction(res::ID_FILE_OPEN)->isEnabled());
  EXPECT_TRUE(bars.FindAction(res::ID_FILE_SAVE_AS)->isEnabled());
}

TEST_F(Commands, OpeningAMenuRefreshesItsItems) {
  TestDocument* doc = app.NewDocument();
  app.frame->UpdateCommandUI();
  QAction* undo = app.frame->Bars().FindAction(res::ID_EDIT_UNDO);
  ASSERT_FALSE(undo->isEnabled());
  // No update is asked for after this change, so if the item is enabled at the end, only the
  // menu's opening signal can have done it.
  doc->can_undo = true;
  QMenu* edit = nullptr;
  for (QAction* top : app.frame->menuBar()->actions()) {
    // The menu is found by the action it holds, which keeps the test free of menu titles and
    // positions.
    if (top->menu() != nullptr && top->menu()->actions().contains(undo))
      edit = top->menu();
  }
  ASSERT_NE(edit, nullptr);
  emit edit->aboutToShow();
  EXPECT_TRUE(undo->isEnabled());
}

TEST_F(Commands, IdleRefreshFollowsAStateChange) {
  TestDocument* doc = app.NewDocument();
  QAction* undo = app.frame->Bars().FindAction(res::ID_EDIT_UNDO);
  doc->can_undo = true;
  app.frame->RequestCommandUpdate();
  // The request need not take effect at once, so events are run until the action changes.
  EXPECT_TRUE(PumpUntil([&] { return undo->isEnabled(); }));
}

TEST_F(Commands, MenuFollowsTheActiveDocument) {
  CommandBars& bars = app.frame->Bars();
  EXPECT_EQ(bars.CurrentMenu(), res::IDR_MAINFRAME);
  TestDocument* doc = app.NewDocument();
  // Events are run before looking, as the menu may be switched after the call that opened or
  // closed the document.
  Pump();
  EXPECT_EQ(bars.CurrentMenu(), res::IDR_QVVIEWTYPE);
  doc->OnCloseDocument();
  Pump();
  EXPECT_EQ(bars.CurrentMenu(), res::IDR_MAINFRAME);
}

TEST_F(Commands, EachTopLevelFrameRoutesItsOwnBars) {
  // A camera window: a frame of its own with its own toolbar and handlers.
  class CameraFrame : public FrameWindow {
   public:
    CameraFrame() { Bars().AddToolBar(res::IDR_CAMERA_BAR, QStringLiteral("Camera")); }
    bool OnCmdMsg(UINT id, CommandUpdate* update) override {
      // The map is built on the first call and shared by later ones, which is fine because the
      // frame is passed in at dispatch and not stored in it.
      static const auto map = CommandMap<CameraFrame>().On(1230, &CameraFrame::OnSnap);
      // The frame's own handlers come first. Without the fallback to the base class, the route
      // would end here and the application would not be reached.
      return map.Dispatch(*this, id, update) || FrameWindow::OnCmdMsg(id, update);
    }
    void OnSnap() { ++snaps; }
    int snaps = 0;
  };
  CameraFrame camera;
  camera.UpdateCommandUI();
  app.frame->UpdateCommandUI();
  ASSERT_NE(camera.Bars().FindAction(1230), nullptr);
  EXPECT_TRUE(camera.Bars().FindAction(1230)->isEnabled());
  // The command belongs to the camera frame alone, so the main frame must report it as disabled.
  EXPECT_FALSE(app.frame->QueryCommand(1230).enabled().value_or(true));
  // The camera frame still reaches the application at the end of its route.
  EXPECT_TRUE(camera.ExecuteCommand(kFromApplication));
  EXPECT_EQ(Log(), std::vector<std::string>{"application 40005"});
  camera.Bars().FindAction(1230)->trigger();
  EXPECT_EQ(camera.snaps, 1);
}

TEST_F(Commands, WmCommandPostedToAFrameRunsTheCommand) {
  ASSERT_TRUE(PostMessage(app.frame->GetSafeHwnd(), WM_COMMAND, kFromMainFrame, 0));
  // Posting only queues the message, so the log stays empty until events are run.
  EXPECT_TRUE(PumpUntil([] { return !Log().empty(); }));
  EXPECT_EQ(Log(), std::vector<std::string>{"main frame 40004"});
}

TEST_F(Commands, PopupMenuRunsTheChosenCommandThroughItsOwner) {
  ScopedScriptedDialogs dialogs;
  TestDocument* doc = app.NewDocument();
  const std::vector<res::MenuItem> items{{res::ID_EDIT_UNDO, "Undo", {}},
                                         {kFromDocument, "Any", {}}};
  // A disabled item cannot be picked.
  dialogs->AnswerPopupMenu(res::ID_EDIT_UNDO);
  EXPECT_EQ(app.frame->TrackPopupMenu(items, {}, doc), 0u);
  dialogs->AnswerPopupMenu(kFromDocument);
  EXPECT_EQ(app.frame->TrackPopupMenu(items, {}, doc), kFromDocument);
  EXPECT_EQ(Log(), std::vector<std::string>{"document 40002 " + doc->name()});
  ASSERT_EQ(dialogs->shown().size(), 2u);
  // The items show what their update handlers say.
  EXPECT_EQ(dialogs->shown()[0].items, (QStringList{"Undo (0)\tCtrl+Z", "Any"}));
}

TEST_F(Commands, ToolbarControlsHideWithoutHidingMenuItems) {
  CommandBars& bars = app.frame->Bars();
  auto controls = bars.ToolBarControls(res::IDR_MAINFRAME);
  ASSERT_EQ(controls.size(), 13u);
  // Only the toolbar's widget is hidden. Hiding the shared action instead would take the menu item
  // away too, which the next check would catch.
  controls[0]->setVisible(false);
  EXPECT_TRUE(bars.FindAction(res::ID_FILE_NEW)->isVisible());
}

TEST_F(Commands, AcceleratorsComeFromTheTable) {
  QAction* copy = app.frame->Bars().FindAction(res::ID_EDIT_COPY);
  ASSERT_NE(copy, nullptr);
  // Both key sequences must lead to the one action; looking for each by itself leaves their order
  // open.
  EXPECT_TRUE(copy->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_C)));
  EXPECT_TRUE(copy->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Insert)));
}

}  // namespace
}  // namespace ui::test
