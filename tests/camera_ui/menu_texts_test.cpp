// Every menu and drop-down of every window shows its own table's entries: the
// main window's menus (with and without a document), the camera windows'
// split buttons and menus, the bars' and the views' context menus. A number
// that two tables give to two commands (the camera's white balance and the
// measuring tools share some) shows, in each table's menu, that table's text
// and none of the other command's icon.
#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "app/image_document_classes.h"
#include "app/main_frame.h"
#include "app/qvview_app.h"
#include "camera_ui/widgets/camera_frame.h"
#include "camera_ui/widgets/camera_frame_extension.h"
#include "camera_ui/widgets/ds_camera_frame.h"
#include "imaging/widgets/start_page.h"
#include "program/camera_windows.h"
#include "tests/camera_ui/fake_camera_calls.h"
#include "tests/camera_ui/fake_ds_camera_calls.h"
#include "tests/ui/gui_test_util.h"
#include "ui/framework/command_bars.h"
#include "ui/framework/resource_tables.h"
#include "ui/framework/scripted_dialog_service.h"
#include "ui/resources/resource_ids.h"

namespace camera_ui {
namespace {

QString TableText(const ui::MenuItem& item) {
  return QString::fromUtf8(item.text.data(), static_cast<qsizetype>(item.text.size()));
}

// Walks a built menu beside the table it was built from and lists every item
// that shows something else than its entry: another text, another command,
// or another picture than the tables give the command where the menu is (a
// toolbar's drop-down shows that toolbar's; 0: the menus').
void Compare(const QMenu& menu, const std::vector<ui::MenuItem>& items, const QString& where,
             UINT toolbar, QStringList& wrong) {
  const QList<QAction*> actions = menu.actions();
  qsizetype next = 0;
  for (const ui::MenuItem& item : items) {
    const QString place = where + QStringLiteral(" > ") + TableText(item);
    if (item.id == ui::ID_FILE_MRU_FILE1) {
      // The recent files take their own texts.
      next += ui::kRecentFileCount;
      continue;
    }
    if (next >= actions.size()) {
      wrong << place + QStringLiteral(": missing");
      continue;
    }
    const QAction* action = actions[next++];
    if (item.IsSeparator()) {
      if (!action->isSeparator())
        wrong << where + QStringLiteral(": a separator shows as ") + action->text();
      continue;
    }
    if (action->text() != TableText(item))
      wrong << place + QStringLiteral(": shows \"") + action->text() + QLatin1Char('"');
    if (item.IsPopup()) {
      if (action->menu() == nullptr)
        wrong << place + QStringLiteral(": no pop-up");
      else
        Compare(*action->menu(), item.items, place, toolbar, wrong);
      continue;
    }
    if (action->data().toUInt() != item.id)
      wrong << place + QStringLiteral(": runs ") + QString::number(action->data().toUInt());
    // Context menus show no icons; a menu that shows one shows the entry's.
    const QIcon icon = ui::Resources().CommandIcon(item.id, toolbar);
    const auto picture = [](const QIcon& i) { return i.pixmap(16).toImage(); };
    if (!action->icon().isNull() && (icon.isNull() || picture(action->icon()) != picture(icon)))
      wrong << place + QStringLiteral(": another command's icon");
  }
  if (next < actions.size())
    wrong << where + QStringLiteral(": more items than its table");
}

// The menu bar of a window against a menu resource.
void CompareMenuBar(ui::FrameWindow& window, UINT menu_id, const QString& name,
                    QStringList& wrong) {
  ASSERT_TRUE(window.Bars().SetMenu(menu_id));
  const auto* table = ui::Resources().Menu(menu_id);
  ASSERT_NE(table, nullptr);
  const QList<QAction*> tops = window.Bars().MenuBar()->actions();
  ASSERT_EQ(tops.size(), static_cast<qsizetype>(table->size())) << name.toStdString();
  for (qsizetype i = 0; i < tops.size(); ++i) {
    const ui::MenuItem& popup = (*table)[static_cast<std::size_t>(i)];
    ASSERT_NE(tops[i]->menu(), nullptr);
    Compare(*tops[i]->menu(), popup.items, name + QStringLiteral(" ") + TableText(popup), 0, wrong);
  }
}

// The drop-downs of a window's split buttons against their menus.
void CompareDropDowns(ui::FrameWindow& window, const QString& name, QStringList& wrong) {
  for (UINT bar : window.Bars().ToolBarIds()) {
    for (const ui::ToolBarButton& button : *ui::Resources().ToolBar(bar)) {
      if (button.drop_down_menu == 0)
        continue;
      auto* tool = qobject_cast<QToolButton*>(window.Bars().ToolBarWidget(bar, button.id));
      ASSERT_NE(tool, nullptr) << button.id;
      ASSERT_NE(tool->menu(), nullptr) << button.id;
      const ui::MenuItem& popup = ui::Resources().Menu(button.drop_down_menu)->front();
      Compare(*tool->menu(), popup.items,
              name + QStringLiteral(" button ") + QString::number(button.id), bar, wrong);
    }
  }
}

// The bars' context menu offers "Customize..." as the main window's menu
// names it.
void CompareBarsMenu(ui::FrameWindow& window, const QString& name, QStringList& wrong) {
  std::unique_ptr<QMenu> menu(window.createPopupMenu());
  ASSERT_NE(menu, nullptr);
  QStringList commands;
  for (QAction* action : menu->actions()) {
    if (action->data().toUInt() == ui::ID_VIEW_CUSTOMIZE)
      commands << action->text();
  }
  if (commands != QStringList{QStringLiteral("Customize...")})
    wrong << name + QStringLiteral(" bars' menu: ") + commands.join(QLatin1Char('|'));
}

TEST(MenuTexts, EveryMenuAndDropDownOfEveryWindowShowsItsOwnTable) {
  ui::ScopedScriptedDialogs dialogs;
  CQvViewApp app;
  app.SetDocumentClasses(app::ImageDocumentClasses(app.DocumentHost()));
  app.SetStartPageList(std::make_unique<StandInStartPageList>());
  ASSERT_TRUE(app.InitInstance({QStringLiteral("/nosplash")}));
  CMainFrame& main = *app.MainFrame();

  test::FakeCameraCalls usb_calls(3);
  usb_calls.SetGrab([](std::span<std::uint8_t>) { return -3; });
  CameraFrameEnvironment usb;
  usb.main_window = main.GetSafeHwnd();
  usb.parts = DefaultCameraFrameParts();
  CCameraFrame* camera = CCameraFrame::Open(3, false, usb_calls, std::move(usb));
  ASSERT_NE(camera, nullptr);
  test::FakeDSCameraCalls video_calls;
  CDSCameraFrame* video = CDSCameraFrame::Open(0, video_calls, DSCameraFrameEnvironment{});
  ASSERT_NE(video, nullptr);

  QStringList wrong;
  CompareMenuBar(main, ui::res::IDR_QVVIEWTYPE, QStringLiteral("document menu"), wrong);
  CompareMenuBar(main, ui::res::IDR_MAINFRAME, QStringLiteral("main menu"), wrong);
  CompareMenuBar(*camera, CCameraFrame::kFrameResource, QStringLiteral("camera menu"), wrong);
  CompareMenuBar(*video, CDSCameraFrame::kFrameResource, QStringLiteral("video menu"), wrong);
  CompareDropDowns(main, QStringLiteral("main window"), wrong);
  CompareDropDowns(*camera, QStringLiteral("camera window"), wrong);
  CompareDropDowns(*video, QStringLiteral("video window"), wrong);
  for (ui::FrameWindow* window :
       {static_cast<ui::FrameWindow*>(&main), static_cast<ui::FrameWindow*>(camera),
        static_cast<ui::FrameWindow*>(video)}) {
    CompareBarsMenu(*window, window->objectName(), wrong);
  }
  for (UINT context : {ui::res::IDR_VIEW_CONTEXT, ui::res::IDR_THUMBNAIL_CONTEXT}) {
    const ui::MenuItem& popup = ui::Resources().Menu(context)->front();
    const auto menu = ui::CommandBars::BuildPopup(popup.items);
    Compare(*menu, popup.items, QStringLiteral("context menu ") + QString::number(context), 0,
            wrong);
  }
  EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();

  camera->close();
  video->close();
  main.close();
  ui::test::Pump();
}

}  // namespace
}  // namespace camera_ui
