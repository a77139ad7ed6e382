// A top-level frame window: the main frame, and the camera windows, which
// carry their own bars. It owns a handle for numbered messages, its command
// bars, its status bar, and the route of its commands (active view, the
// frame's own handlers, then the application). The state of its menu items
// and buttons is refreshed when a menu opens and whenever the program is idle.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "ui/framework/command_target.h"
#include "ui/framework/message_window.h"
#include "ui/framework/resource_tables.h"

class QDockWidget;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;

namespace ui {

class CommandBars;
class Document;
class View;

class FrameWindow : public QMainWindow, public MessageWindow, public CommandTarget {
 public:
  explicit FrameWindow(QWidget* parent = nullptr);
  ~FrameWindow() override;

  CommandBars& Bars() { return *bars_; }

  // Loads the frame's resources: caption (string), menu and accelerators.
  void LoadFrame(UINT resource_id);

  // The status bar with one pane per indicator (ID_SEPARATOR for a stretching
  // text pane; other ids are strings whose text sets the pane's width).
  void CreateStatusBar(std::span<const UINT> indicators);
  // The pane paints with the window on the event loop's next turn; update
  // paints it at once, for code that holds the loop while it reports. A
  // repaint at once flushes the whole window, whose cost grows with every
  // open document, so it is not the default.
  void SetPaneText(int index, const QString& text, bool update = false);
  QString GetPaneText(int index) const;
  int PaneCount() const { return static_cast<int>(panes_.size()); }
  // A fixed width in pixels, or a pane that takes the spare room.
  void SetPaneWidth(int index, int width, bool stretch = false);
  // Puts a control (a progress bar) in place of a pane's text; the status bar
  // owns it.
  void SetPaneWidget(int index, QWidget* widget);
  QWidget* PaneWidget(int index) const;

  // Docking panes: a pane's content is made the first time the pane shows.
  QDockWidget* CreatePane(UINT id, const QString& title, Qt::DockWidgetArea area,
                          std::function<QWidget*()> make_content);
  QDockWidget* FindPane(UINT id) const;
  void ShowPane(UINT id);
  void ClosePane(UINT id);
  bool IsPaneOpen(UINT id) const;

  // Keeps the bars' places, visibility, buttons and options in the profile.
  void SaveBarState(const QString& section) const;
  void LoadBarState(const QString& section);

  // The active view and document of this frame; a frame without views has none.
  virtual View* GetActiveView() const { return active_view_; }
  virtual Document* GetActiveDocument() const;
  void SetActiveView(View* view);

  // Refreshes the state of every command of the frame now.
  void UpdateCommandUI();
  // Asks for a refresh when the event loop is next idle (several asks, one pass).
  void RequestCommandUpdate();

  // Shows a pop-up menu (one pop-up of a menu resource, or items made in code)
  // and runs the chosen command through the owner's route (the frame's when
  // the owner is null). Returns the chosen command id or 0.
  UINT TrackPopupMenu(UINT menu_id, int sub_menu, QPoint screen_pos,
                      CommandTarget* owner = nullptr);
  UINT TrackPopupMenu(const std::vector<MenuItem>& items, QPoint screen_pos,
                      CommandTarget* owner = nullptr);

  // The bars' context menu: the bars and panes to show or hide, then
  // "Customize..." when the frame handles it.
  QMenu* createPopupMenu() override;

  bool OnCmdMsg(UINT id, CommandUpdate* update) override;
  // The active view's route, the frame's own handlers, then the application's.
  bool RouteCommand(UINT id, CommandUpdate* update) override;
  LRESULT WindowProc(const platform::Message& message) override;

 protected:
  // The frame is asked to close (window close, WM_CLOSE, Exit). True lets it
  // close; the base agrees. Once it agreed, the frame ends the dialogs it
  // still owns.
  virtual bool OnClose() { return true; }
  // Ends every dialog the frame owns: the modal loops shown for it or its
  // dialogs (their callers hear Cancel) and its modeless dialogs (closed as
  // rejected). A frame whose dialogs must not outlive something it releases
  // while closing calls this first in OnClose.
  void EndOwnedDialogs();
  // The frame's own control for a toolbar command, or null for a button.
  virtual QWidget* OnCreateControl(UINT id, QToolBar& bar);

  void closeEvent(QCloseEvent* event) override;

 private:
  void OnViewToolbar();
  void OnUpdateViewToolbar(CommandUpdate& update);
  void OnViewStatusBar();
  void OnUpdateViewStatusBar(CommandUpdate& update);

  std::unique_ptr<CommandBars> bars_;
  std::vector<QWidget*> panes_;
  QPointer<View> active_view_;
  std::map<UINT, QPointer<QDockWidget>> panes_by_id_;
  QTimer* idle_update_ = nullptr;
  QTimer* poll_update_ = nullptr;
  // The first modal loop that may run inside this frame's code.
  const std::uint64_t first_loop_;
};

}  // namespace ui
