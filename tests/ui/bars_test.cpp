// The frames' bars: status panes, hidden controls, prompts, customisation
// and the bars' state in the profile.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "gui_test_util.h"
#include "test_app.h"
#include "ui/framework/customize_dialog.h"

namespace ui::test {
namespace {

class Bars : public ::testing::Test {
 protected:
  void SetUp() override { app.GetProfile().RemoveProfileEntry(QStringLiteral("CommandBars")); }
  CommandBars& bars() { return app.frame->Bars(); }
  TestApplication app;
};

TEST_F(Bars, StatusPanesTakeTextsWidthsAndControls) {
  EXPECT_EQ(app.frame->PaneCount(), 5);
  EXPECT_EQ(app.frame->GetPaneText(0), QStringLiteral("Ready"));
  app.frame->SetPaneText(4, QStringLiteral("(640x480x24)"));
  EXPECT_EQ(app.frame->GetPaneText(4), QStringLiteral("(640x480x24)"));
  auto* progress = new QProgressBar;
  app.frame->SetPaneWidget(1, progress);
  EXPECT_EQ(app.frame->PaneWidget(1), progress);
  EXPECT_EQ(progress->parentWidget(), app.frame->statusBar());
  app.frame->SetPaneText(1, QStringLiteral("ignored"));  // no text pane any more
  app.frame->SetPaneWidth(0, 120);
  EXPECT_EQ(app.frame->PaneWidget(0)->maximumWidth(), 120);
  // A stretching pane never asks for more than the window has.
  app.frame->resize(400, 300);
  app.frame->SetPaneWidth(1, 1000, true);
  app.frame->show();
  Pump();
  EXPECT_LE(progress->geometry().right(), app.frame->statusBar()->width());
  EXPECT_EQ(app.frame->GetPaneText(9), QString());
}

TEST_F(Bars, HidingAControlByCommandLeavesTheMenuItem) {
  ASSERT_TRUE(bars().IsControlVisible(res::ID_EDIT_UNDO));
  bars().SetControlVisible(res::ID_EDIT_UNDO, false);
  EXPECT_FALSE(bars().IsControlVisible(res::ID_EDIT_UNDO));
  EXPECT_TRUE(bars().FindAction(res::ID_EDIT_UNDO)->isVisible());
  bars().SetControlVisible(res::ID_EDIT_UNDO, true);
  EXPECT_TRUE(bars().IsControlVisible(res::ID_EDIT_UNDO));
}

// The bar's shape as shown: "x" for a control, "|" for a separator.
QString Shape(QToolBar& bar) {
  QString shape;
  for (QAction* action : bar.actions()) {
    if (action->isVisible())
      shape += action->isSeparator() ? QLatin1Char('|') : QLatin1Char('x');
  }
  return shape;
}

// A group of controls hidden whole takes a separator with it: no two lines
// in a row, none at either end; shown again, the bar is as it was. The same
// whether the controls are hidden by command or through their place on the
// bar (as a view does with its buttons).
TEST_F(Bars, SeparatorsShowOnlyBetweenGroupsWithAControlShown) {
  QToolBar* bar = bars().ToolBar(res::IDR_MAINFRAME);
  ASSERT_NE(bar, nullptr);
  const QString whole = QStringLiteral("xxxx|xx|xx|xx|xx|x");
  ASSERT_EQ(Shape(*bar), whole);
  const struct {
    std::vector<UINT> hidden;
    const char* shape;
  } cases[] = {
      {{res::ID_EDIT_UNDO, res::ID_EDIT_REDO}, "xxxx|xx|xx|xx|x"},
      {{res::ID_EDIT_UNDO, res::ID_EDIT_REDO, res::ID_EDIT_COPY, res::ID_EDIT_PASTE},
       "xxxx|xx|xx|x"},
      {{res::ID_FILE_NEW, res::ID_FILE_OPEN, res::ID_FILE_SAVE, res::ID_FILE_SAVE_AS},
       "xx|xx|xx|xx|x"},
      {{res::ID_APP_ABOUT}, "xxxx|xx|xx|xx|xx"},
      {{res::ID_FILE_OPEN, res::ID_EDIT_UNDO}, "xxx|x|xx|xx|xx|x"},
  };
  const auto place = [&](UINT id) {
    QWidget* control = bars().ToolBarWidget(res::IDR_MAINFRAME, id);
    for (QAction* action : bar->actions()) {
      if (bar->widgetForAction(action) == control)
        return action;
    }
    ADD_FAILURE() << "no place for " << id;
    return static_cast<QAction*>(nullptr);
  };
  for (const auto& c : cases) {
    for (bool by_place : {false, true}) {
      for (UINT id : c.hidden) {
        if (by_place)
          place(id)->setVisible(false);
        else
          bars().SetControlVisible(id, false);
      }
      EXPECT_EQ(Shape(*bar), QString::fromLatin1(c.shape)) << c.shape << " " << by_place;
      for (UINT id : c.hidden) {
        if (by_place)
          place(id)->setVisible(true);
        else
          bars().SetControlVisible(id, true);
      }
      EXPECT_EQ(Shape(*bar), whole) << c.shape << " " << by_place;
    }
  }
}

TEST_F(Bars, PromptsChangeTheStatusTextAndTooltip) {
  bars().SetPrompt(res::ID_FILE_OPEN, QStringLiteral("Camera Record\nStop Record"));
  EXPECT_EQ(bars().FindAction(res::ID_FILE_OPEN)->statusTip(), QStringLiteral("Camera Record"));
  EXPECT_EQ(bars().FindAction(res::ID_FILE_OPEN)->toolTip(), QStringLiteral("Stop Record"));
}

TEST_F(Bars, SplitButtonsCarryTheirDropDownMenus) {
  FrameWindow camera;
  camera.Bars().AddToolBar(res::IDR_CAMERA_BAR, QStringLiteral("Camera"));
  auto* snap = qobject_cast<QToolButton*>(camera.Bars().ToolBarWidget(res::IDR_CAMERA_BAR, 1230));
  ASSERT_NE(snap, nullptr);
  ASSERT_NE(snap->menu(), nullptr);
  EXPECT_EQ(snap->popupMode(), QToolButton::MenuButtonPopup);
  ASSERT_EQ(snap->menu()->actions().size(), 1);
  EXPECT_EQ(snap->menu()->actions().front()->data().toUInt(), 32999u);
  auto* cut = qobject_cast<QToolButton*>(camera.Bars().ToolBarWidget(res::IDR_CAMERA_BAR, 32983));
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->menu(), nullptr);
}

// A drop-down item whose number the program's menus give to another command
// shows its own table's text, not that command's; it still runs its number
// through the frame's route and is updated when its menu opens. An item that
// is its command shares the command's action.
TEST_F(Bars, AnItemShowsItsOwnTablesTextWhereItsNumberNamesAnotherCommand) {
  ASSERT_NE(bars().AddToolBar(res::IDR_SHARED_NUMBERS_BAR, QStringLiteral("Shared")), nullptr);
  auto* button = qobject_cast<QToolButton*>(
      bars().ToolBarWidget(res::IDR_SHARED_NUMBERS_BAR, res::ID_FILE_OPEN));
  ASSERT_NE(button, nullptr);
  QMenu* menu = button->menu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 2);
  QAction* other = menu->actions()[0];
  QAction* paste = menu->actions()[1];
  EXPECT_EQ(other->text(), QStringLiteral("Same Number, Other Command"));
  EXPECT_EQ(other->data().toUInt(), static_cast<uint>(kFromMainFrame));
  EXPECT_NE(other, bars().FindAction(kFromMainFrame));
  EXPECT_EQ(paste, bars().FindAction(res::ID_EDIT_PASTE));
  EXPECT_EQ(paste->text(), QStringLiteral("&Paste\tCtrl+V"));

  // The main menu's own item for the number keeps the menus' text.
  EXPECT_EQ(bars().Action(kFromMainFrame)->text(), QStringLiteral("Main Frame Command"));

  emit menu->aboutToShow();
  EXPECT_TRUE(other->isEnabled());
  Log().clear();
  other->trigger();
  EXPECT_EQ(Log(), std::vector<std::string>{"main frame 40004"});
}

// Controls the frame hides stay hidden when the bar is rebuilt (a button
// added or removed); adding a hidden command's button shows the one the bar
// has; which controls are hidden is kept with the bars' state.
TEST_F(Bars, HiddenControlsSurviveCustomisationAndTheNextRunAndAddShowsThem) {
  bars().SetControlVisible(res::ID_EDIT_UNDO, false);
  ASSERT_TRUE(bars().AddButton(res::IDR_MAINFRAME, 32774));
  EXPECT_FALSE(bars().IsControlVisible(res::ID_EDIT_UNDO));
  ASSERT_TRUE(bars().RemoveButton(res::IDR_MAINFRAME, 32774));
  EXPECT_FALSE(bars().IsControlVisible(res::ID_EDIT_UNDO));

  const auto before = bars().ToolBarCommands(res::IDR_MAINFRAME);
  ASSERT_TRUE(bars().AddButton(res::IDR_MAINFRAME, res::ID_EDIT_UNDO));
  EXPECT_TRUE(bars().IsControlVisible(res::ID_EDIT_UNDO));
  EXPECT_EQ(bars().ToolBarCommands(res::IDR_MAINFRAME), before) << "shown, not added again";

  // Kept: hidden again at the next run, shown again where the user showed it.
  bars().SetControlVisible(res::ID_FILE_OPEN, false);
  app.frame->SaveBarState(QStringLiteral("CommandBars"));
  bars().SetControlVisible(res::ID_FILE_OPEN, true);
  bars().SetControlVisible(res::ID_EDIT_UNDO, false);
  app.frame->LoadBarState(QStringLiteral("CommandBars"));
  EXPECT_FALSE(bars().IsControlVisible(res::ID_FILE_OPEN));
  EXPECT_TRUE(bars().IsControlVisible(res::ID_EDIT_UNDO));

  // A state saved before hidden controls were kept leaves the frame's own.
  app.GetProfile().RemoveProfileEntry(QStringLiteral("CommandBars"),
                                      QStringLiteral("HiddenControls"));
  bars().SetControlVisible(res::ID_EDIT_UNDO, false);
  app.frame->LoadBarState(QStringLiteral("CommandBars"));
  EXPECT_FALSE(bars().IsControlVisible(res::ID_EDIT_UNDO));
  EXPECT_FALSE(bars().IsControlVisible(res::ID_FILE_OPEN));
}

// Frames that handle "Customize..." offer it on their bars' context menu,
// after the bars to show or hide; others do not.
TEST_F(Bars, TheBarsContextMenuOffersCustomizeWhereTheFrameHandlesIt) {
  const auto customize_items = [](FrameWindow& frame) {
    std::unique_ptr<QMenu> menu(frame.createPopupMenu());
    int found = 0;
    for (QAction* action : menu != nullptr ? menu->actions() : QList<QAction*>()) {
      if (action->data().toUInt() == ID_VIEW_CUSTOMIZE) {
        ++found;
        EXPECT_TRUE(action->isEnabled());
      }
    }
    return found;
  };
  EXPECT_EQ(customize_items(*app.frame), 0);

  class CustomizingFrame : public FrameWindow {
   public:
    bool OnCmdMsg(UINT id, CommandUpdate* update) override {
      if (id != ID_VIEW_CUSTOMIZE)
        return FrameWindow::OnCmdMsg(id, update);
      if (update == nullptr)
        ++customized;
      return true;
    }
    int customized = 0;
  };
  CustomizingFrame frame;
  frame.Bars().AddToolBar(res::IDR_CAMERA_BAR, QStringLiteral("Camera"));
  EXPECT_EQ(customize_items(frame), 1);
  std::unique_ptr<QMenu> menu(frame.createPopupMenu());
  ASSERT_FALSE(menu->actions().isEmpty());
  EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("Camera"));
  menu->actions().back()->trigger();
  EXPECT_EQ(frame.customized, 1);
}

TEST_F(Bars, ButtonsAddedAndRemovedSurviveTheNextRunAndResetRestoresThem) {
  const auto original = bars().ToolBarCommands(res::IDR_MAINFRAME);
  ASSERT_TRUE(bars().AddButton(res::IDR_MAINFRAME, 32774));
  ASSERT_TRUE(bars().RemoveButton(res::IDR_MAINFRAME, res::ID_FILE_NEW));
  bars().SetLargeIcons(true);
  app.frame->SaveBarState(QStringLiteral("CommandBars"));
  const auto changed = bars().ToolBarCommands(res::IDR_MAINFRAME);
  EXPECT_EQ(changed.back(), 32774u);
  EXPECT_EQ(changed.size(), original.size());

  TestMainFrame next;
  next.LoadBarState(QStringLiteral("CommandBars"));
  EXPECT_EQ(next.Bars().ToolBarCommands(res::IDR_MAINFRAME), changed);
  EXPECT_TRUE(next.Bars().LargeIcons());
  EXPECT_NE(next.Bars().ToolBarWidget(res::IDR_MAINFRAME, 32774), nullptr);

  next.Bars().ResetToolBar(res::IDR_MAINFRAME);
  EXPECT_EQ(next.Bars().ToolBarCommands(res::IDR_MAINFRAME), original);
}

TEST_F(Bars, AGarbledSavedBarIsIgnored) {
  const auto original = bars().ToolBarCommands(res::IDR_MAINFRAME);
  for (const char* saved : {"57600,abc,57601", "57600,99999999", "-1"}) {
    app.GetProfile().WriteProfileString("CommandBars", QStringLiteral("Bar128"), saved);
    app.frame->LoadBarState(QStringLiteral("CommandBars"));
    EXPECT_EQ(bars().ToolBarCommands(res::IDR_MAINFRAME), original) << saved;
  }
}

TEST_F(Bars, CustomizeDialogListsCategoriesAndAddsButtons) {
  CustomizeDialog dialog(bars(), res::IDR_QVVIEWTYPE);
  QListWidget& categories = dialog.categories();
  ASSERT_GE(categories.count(), 4);
  EXPECT_EQ(categories.item(0)->text(), QStringLiteral("File"));
  EXPECT_EQ(categories.item(categories.count() - 3)->text(), QStringLiteral("All Commands"));
  EXPECT_EQ(categories.item(categories.count() - 2)->text(), QStringLiteral("Built-in Menus"));
  EXPECT_EQ(categories.item(categories.count() - 1)->text(), QStringLiteral("New Menu"));

  // Image > Mirror onto the Standard bar.
  int image = -1;
  for (int i = 0; i < categories.count(); ++i) {
    if (categories.item(i)->text() == QStringLiteral("Image"))
      image = i;
  }
  ASSERT_GE(image, 0);
  categories.setCurrentRow(image);
  ASSERT_GT(dialog.commands().count(), 0);
  EXPECT_EQ(dialog.commands().item(0)->text(), QStringLiteral("Mirror"));
  dialog.commands().setCurrentRow(0);
  dialog.target_bar().setCurrentIndex(dialog.target_bar().findData(res::IDR_MAINFRAME));
  dialog.AddSelectedCommand();
  EXPECT_EQ(bars().ToolBarCommands(res::IDR_MAINFRAME).back(), 32774u);
  dialog.RemoveSelectedCommand();
  EXPECT_NE(bars().ToolBarCommands(res::IDR_MAINFRAME).back(), 32774u);

  // Unticking a bar hides it; the options apply at once.
  QListWidgetItem* standard = dialog.toolbars().item(0);
  standard->setCheckState(Qt::Unchecked);
  EXPECT_TRUE(bars().ToolBar(res::IDR_MAINFRAME)->isHidden());
  dialog.large_icons().setChecked(true);
  EXPECT_EQ(bars().ToolBar(res::IDR_MAINFRAME)->iconSize(), QSize(32, 32));
  dialog.tooltips().setChecked(false);
  EXPECT_FALSE(bars().ShowTooltips());
}

}  // namespace
}  // namespace ui::test

namespace ui::test {
namespace {

TEST_F(Bars, PlaceholderExpandsIntoTheItemsOfTheMomentEachTimeItsMenuOpens) {
  std::optional<std::vector<CommandBars::DynamicItem>> calibrations;
  bars().SetExpander(32994, [&] { return calibrations; });
  QToolBar* measure = bars().AddToolBar(res::IDR_MEASURE_BAR, QStringLiteral("Measure"));
  ASSERT_NE(measure, nullptr);
  auto* button = qobject_cast<QToolButton*>(
      bars().ToolBarWidget(res::IDR_MEASURE_BAR, res::IDR_CALIBRATE_LIST));
  ASSERT_NE(button, nullptr);
  QMenu* menu = button->menu();
  ASSERT_NE(menu, nullptr);
  auto visible_items = [menu] {
    QStringList items;
    for (QAction* a : menu->actions()) {
      if (a->isVisible())
        items << QStringLiteral("%1 %2").arg(a->data().toUInt()).arg(a->text());
    }
    return items;
  };

  // No document: the placeholder shows as itself.
  emit menu->aboutToShow();
  EXPECT_EQ(visible_items(), QStringList{"32994 List"});

  calibrations = std::vector<CommandBars::DynamicItem>{
      {33003, "10x objective"}, {33004, "40x objective"}, {33005, "Stage micrometer"}};
  emit menu->aboutToShow();
  emit menu->aboutToShow();  // opened again: still three, not six
  EXPECT_EQ(visible_items(),
            (QStringList{"33003 10x objective", "33004 40x objective", "33005 Stage micrometer"}));

  // A document without calibrations: nothing at all from the placeholder.
  calibrations = std::vector<CommandBars::DynamicItem>{};
  emit menu->aboutToShow();
  EXPECT_TRUE(visible_items().isEmpty());
}

TEST_F(Bars, GeneratedItemsRunTheirCommandsThroughTheRoute) {
  bars().SetExpander(32994, [] {
    return std::optional<std::vector<CommandBars::DynamicItem>>{{{kFromMainFrame, "Only"}}};
  });
  bars().AddToolBar(res::IDR_MEASURE_BAR, QStringLiteral("Measure"));
  auto* button = qobject_cast<QToolButton*>(
      bars().ToolBarWidget(res::IDR_MEASURE_BAR, res::IDR_CALIBRATE_LIST));
  QMenu* menu = button->menu();
  emit menu->aboutToShow();
  QAction* generated = nullptr;
  for (QAction* a : menu->actions()) {
    if (a->data().toUInt() == kFromMainFrame)
      generated = a;
  }
  ASSERT_NE(generated, nullptr);
  EXPECT_TRUE(generated->isEnabled()) << "the update pass covers generated items";
  Log().clear();
  generated->trigger();
  EXPECT_EQ(Log(), std::vector<std::string>{"main frame 40004"});
}

}  // namespace
}  // namespace ui::test

namespace ui::test {
namespace {

TEST_F(Bars, PaneContentIsMadeOnFirstShowOnlyAndClosingKeepsIt) {
  int made = 0;
  QDockWidget* pane =
      app.frame->CreatePane(1235, QStringLiteral("Folder"), Qt::LeftDockWidgetArea, [&made] {
        ++made;
        return new QLabel(QStringLiteral("tree"));
      });
  ASSERT_EQ(app.frame->FindPane(1235), pane);
  app.frame->ClosePane(1235);
  EXPECT_FALSE(app.frame->IsPaneOpen(1235));
  EXPECT_EQ(made, 0);
  app.frame->ShowPane(1235);
  Pump();
  EXPECT_TRUE(app.frame->IsPaneOpen(1235));
  EXPECT_EQ(made, 1);
  app.frame->ClosePane(1235);
  app.frame->ShowPane(1235);
  Pump();
  EXPECT_EQ(made, 1);
  EXPECT_EQ(pane->windowTitle(), QStringLiteral("Folder"));
  EXPECT_EQ(app.frame->FindPane(4242), nullptr);
}

}  // namespace
}  // namespace ui::test
