// A frame's command bars: its menu bar, toolbars and accelerators, built from
// the resource tables, with one QAction per command id shared by every menu
// item and button of that command in the frame (a menu item that names the
// number otherwise gets an action of its own). Triggering an action routes
// the command through the frame; the update pass asks the route for each
// action's state.
#pragma once

#include <QMenu>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/wintypes.h"
#include "ui/framework/resource_tables.h"

class QAction;
class QMainWindow;
class QObject;
class QMenuBar;
class QToolBar;
class QToolButton;
class QWidget;

namespace ui {

class CommandTarget;
class Profile;

class CommandBars {
 public:
  // Makes a frame's own control for a toolbar command (a combo box, a list);
  // null keeps the plain button.
  using ControlFactory = std::function<QWidget*(UINT id, QToolBar& bar)>;

  CommandBars(QMainWindow& frame, CommandTarget& router);
  ~CommandBars();
  CommandBars(const CommandBars&) = delete;
  CommandBars& operator=(const CommandBars&) = delete;

  // The frame's action for the command, made on first use with the command's
  // text, prompt and icon.
  QAction* Action(UINT id);
  QAction* FindAction(UINT id) const;
  std::vector<UINT> CommandIds() const;

  // Shows a menu resource in the frame's menu bar; false when it has none.
  bool SetMenu(UINT menu_id);
  UINT CurrentMenu() const { return current_menu_; }
  QMenuBar* MenuBar() const;

  // Adds a toolbar from a toolbar resource; null when it has none.
  QToolBar* AddToolBar(UINT toolbar_id, const QString& title);
  QToolBar* ToolBar(UINT toolbar_id) const;
  // The toolbar's controls in order, separators not counted; each control's
  // own action (hiding it hides only the control, not the command's menu items).
  std::vector<QAction*> ToolBarControls(UINT toolbar_id) const;
  // The control of a command on a toolbar: its button or the frame's widget.
  QWidget* ToolBarWidget(UINT toolbar_id, UINT command_id) const;

  void SetControlFactory(ControlFactory factory) { control_factory_ = std::move(factory); }

  // A placeholder item that expands, each time its menu opens, into items made
  // then (the calibrations of the active document). The expander returns the
  // items, which replace the placeholder, or nothing to show the placeholder
  // itself. The items run their commands through the frame's route.
  struct DynamicItem {
    UINT id;
    QString text;
  };
  using Expander = std::function<std::optional<std::vector<DynamicItem>>()>;
  void SetExpander(UINT placeholder_id, Expander expander);

  // Shows or hides a command's controls on every toolbar of the frame (its
  // menu items stay).
  void SetControlVisible(UINT command_id, bool visible);
  bool IsControlVisible(UINT command_id) const;
  // Changes a command's prompt: "status-bar text\ntooltip".
  void SetPrompt(UINT command_id, const QString& prompt);

  // Customisation: toolbars take further commands' buttons (one the frame
  // hid shows again), lose buttons, or go back to their resource's buttons.
  bool AddButton(UINT toolbar_id, UINT command_id);
  bool RemoveButton(UINT toolbar_id, UINT command_id);
  // Moves a command's button that many places left (negative) or right,
  // stopping at the ends of the bar; false when the bar does not show it.
  bool MoveButton(UINT toolbar_id, UINT command_id, int offset);
  void ResetToolBar(UINT toolbar_id);
  std::vector<UINT> ToolBarIds() const;
  // The toolbar's command ids in order, 0 for each separator.
  std::vector<UINT> ToolBarCommands(UINT toolbar_id) const;

  // Options of the bars.
  void SetLargeIcons(bool large);
  bool LargeIcons() const { return large_icons_; }
  void SetShowTooltips(bool show);
  bool ShowTooltips() const { return show_tooltips_; }

  // The toolbars' buttons, the commands whose controls are hidden, and the
  // options, kept in a profile section.
  void SaveState(Profile& profile, const QString& section) const;
  void LoadState(const Profile& profile, const QString& section);

  // Gives the frame's actions the keys of an accelerator table.
  void LoadAccelerators(UINT table_id);

  // A pop-up menu built from menu items; its actions carry the command ids as
  // data and are not connected, so the caller routes the chosen command.
  static std::unique_ptr<QMenu> BuildPopup(const std::vector<MenuItem>& items,
                                           const QString& title = {});

  // Asks the route for the state of every action of the frame, or of one menu.
  void UpdateAll();
  void UpdateMenu(QMenu& menu);

 private:
  // An action that routes the command to the frame, owned by owner.
  QAction* RoutedAction(UINT id, const QString& text, QObject& owner);
  QMenu* BuildMenu(const MenuItem& popup, QWidget* parent);
  void FillToolBar(UINT toolbar_id, QToolBar& bar, const std::vector<ToolBarButton>& buttons);
  void UpdateAction(QAction& action);
  // Runs a command chosen in a menu or on a bar, then refreshes the states.
  void RunCommand(UINT id);
  void Expand(QMenu& menu);
  void LoadHiddenControls(const Profile& profile, const QString& section);
  void AddMenuItems(QMenu& menu, const std::vector<MenuItem>& items);

  QMainWindow& frame_;
  CommandTarget& router_;
  std::map<UINT, QAction*> actions_;           // owned by the frame widget
  std::map<UINT, std::vector<QMenu*>> menus_;  // top-level menus of each menu resource
  std::map<UINT, QPointer<QToolBar>> toolbars_;
  struct Control {
    UINT command;
    QAction* action;  // the control's place on the bar; owns the widget
    QWidget* widget;
  };
  std::map<UINT, std::vector<Control>> controls_;
  std::map<UINT, std::vector<ToolBarButton>> layouts_;  // the buttons each bar shows
  UINT current_menu_ = 0;
  ControlFactory control_factory_;
  std::map<UINT, Expander> expanders_;
  std::set<UINT> hidden_;             // commands whose controls SetControlVisible hid
  std::unique_ptr<QObject> context_;  // receiver of every connection into this object
  std::unique_ptr<QObject> tooltip_filter_;
  bool large_icons_ = false;
  bool show_tooltips_ = true;
};

}  // namespace ui
