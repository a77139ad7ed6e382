/*
 * Runs a top-level window whose menus, toolbars and status bar follow the state of its commands.
 * Refreshes come from two timers, one that merges requests made in the same turn of the event loop
 * and one that polls for changes nobody announces; both end in UpdateCommandUI. Status panes are
 * addressed by their position, docking panes by their id. Closing passes through closeEvent, which
 * asks OnClose, ends the owned dialogs, gives up the message handle and then arranges the
 * deletion, and these steps depend on that order.
 */
#include "ui/framework/frame_window.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "ui/framework/application.h"
#include "ui/framework/command_bars.h"
#include "ui/framework/command_map.h"
#include "ui/framework/dialog_service.h"
#include "ui/framework/framework_ids.h"
#include "ui/framework/modal_loop.h"
#include "ui/framework/resource_tables.h"
#include "ui/framework/view.h"
#include "ui/framework/window_messages.h"

namespace ui {
namespace {

// How often the bars are refreshed while nothing else asks: states that
// change outside the program (the clipboard) show within this time.
constexpr int kPollIntervalMs = 250;

}  // namespace

// The serial is taken at construction, so that closeEvent can later tell modal loops which may run
// inside this frame's code from older ones. Both timers are children of the frame and need no
// delete of their own.
FrameWindow::FrameWindow(QWidget* parent)
    : QMainWindow(parent),
      bars_(std::make_unique<CommandBars>(*this, *this)),
      first_loop_(ModalLoop::NextSerial()) {
  bars_->SetControlFactory([this](UINT id, QToolBar& bar) { return OnCreateControl(id, bar); });
  idle_update_ = new QTimer(this);
  idle_update_->setSingleShot(true);
  // A zero interval fires once the pending events are handled, so a burst of requests costs a
  // single pass.
  idle_update_->setInterval(0);
  connect(idle_update_, &QTimer::timeout, this, [this] { UpdateCommandUI(); });
  poll_update_ = new QTimer(this);
  poll_update_->setInterval(kPollIntervalMs);
  connect(poll_update_, &QTimer::timeout, this, [this] {
    // The timer keeps running while the frame is hidden and only the work is skipped, so polling
    // resumes by itself when the frame is shown.
    if (isVisible())
      UpdateCommandUI();
  });
  poll_update_->start();
}

FrameWindow::~FrameWindow() {
  // After a normal close this is the second release, since closeEvent has already done one; a
  // frame deleted without closing gets its first here.
  ReleaseHandle();
  // As children, the timers are deleted only by the base class, after bars_ is gone. Stopping them
  // here keeps their handlers from running against destroyed members.
  idle_update_->stop();
  poll_update_->stop();
}

void FrameWindow::LoadFrame(UINT resource_id) {
  // Only the part before the first newline is the caption: "Editor\nText" gives "Editor".
  const QString caption = Resources().String(resource_id).section(QLatin1Char('\n'), 0, 0);
  if (!caption.isEmpty())
    setWindowTitle(caption);
  bars_->SetMenu(resource_id);
  bars_->LoadAccelerators(resource_id);
  RequestCommandUpdate();
}

void FrameWindow::CreateStatusBar(std::span<const UINT> indicators) {
  QStatusBar* bar = statusBar();
  // A repeated call replaces the earlier panes instead of adding to them.
  for (QWidget* pane : panes_) {
    bar->removeWidget(pane);
    pane->deleteLater();
  }
  panes_.clear();
  for (UINT id : indicators) {
    auto* pane = new QLabel(bar);
    if (id == ID_SEPARATOR) {
      pane->setText(Resources().String(kStrIdleMessage));
    } else {
      // The indicator's string gives the pane its width, as the blanks of
      // the string resources do.
      const QString sizing = Resources().String(id);
      // Eight pixels are added to the measured text, so a string 30 pixels wide gives a pane of at
      // least 38.
      pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(sizing) + 8);
      pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    }
    // The first pane takes the spare room; the others sit at the right.
    bar->insertWidget(static_cast<int>(panes_.size()), pane, panes_.empty() ? 1 : 0);
    // Pushed after the insertion, because the size before the push is the pane's position and also
    // tells whether it is the first.
    panes_.push_back(pane);
  }
}

void FrameWindow::SetPaneText(int index, const QString& text, bool update) {
  // The cast gives null for an index out of range and for a pane that SetPaneWidget replaced with
  // something other than a label; the text is then dropped.
  auto* label = qobject_cast<QLabel*>(PaneWidget(index));
  if (label == nullptr)
    return;
  label->setText(text);
  if (update)
    label->repaint();
}

QString FrameWindow::GetPaneText(int index) const {
  auto* label = qobject_cast<QLabel*>(PaneWidget(index));
  return label != nullptr ? label->text() : QString();
}

QWidget* FrameWindow::PaneWidget(int index) const {
  if (index < 0 || index >= PaneCount())
    return nullptr;
  return panes_[static_cast<size_t>(index)];
}

void FrameWindow::SetPaneWidth(int index, int width, bool stretch) {
  QWidget* pane = PaneWidget(index);
  if (pane == nullptr)
    return;
  QStatusBar* bar = statusBar();
  // The stretch factor can only be given on insertion, so the pane is taken out and put back at
  // the same index. Removal also hides it, which is why show follows.
  bar->removeWidget(pane);
  if (stretch) {
    // A stretching pane takes whatever the others leave: its width is the
    // most it asks for, never more than the window has.
    pane->setMinimumWidth(0);
    pane->setMaximumWidth(QWIDGETSIZE_MAX);
  } else {
    pane->setMinimumWidth(width);
    pane->setMaximumWidth(width);
  }
  bar->insertWidget(index, pane, stretch ? 1 : 0);
  pane->show();
}

void FrameWindow::SetPaneWidget(int index, QWidget* widget) {
  QWidget* old = PaneWidget(index);
  if (old == nullptr || widget == nullptr)
    return;
  QStatusBar* bar = statusBar();
  // The new control inherits the minimum size of the pane it replaces, so a width set earlier
  // still holds.
  const QSize size = old->minimumSize();
  bar->removeWidget(old);
  old->hide();
  old->deleteLater();
  widget->setParent(bar);
  widget->setMinimumSize(size);
  bar->insertWidget(index, widget, 0);
  widget->show();
  // The slot must name the new widget before the old one is deleted by the event loop, or later
  // calls with this index would reach a dead pane.
  panes_[static_cast<size_t>(index)] = widget;
}

QDockWidget* FrameWindow::CreatePane(UINT id, const QString& title, Qt::DockWidgetArea area,
                                     std::function<QWidget*()> make_content) {
  auto* pane = new QDockWidget(title, this);
  // The layout is saved and restored by name.
  pane->setObjectName(QStringLiteral("Pane%1").arg(id));
  addDockWidget(area, pane);
  // The test for an existing widget keeps the content from being made again each time the pane is
  // hidden and shown. An empty function leaves the pane without content.
  connect(pane, &QDockWidget::visibilityChanged, pane,
          [pane, make = std::move(make_content)](bool visible) {
            if (visible && pane->widget() == nullptr && make)
              pane->setWidget(make());
          });
  panes_by_id_[id] = pane;
  return pane;
}

QDockWidget* FrameWindow::FindPane(UINT id) const {
  auto it = panes_by_id_.find(id);
  // The map holds guarded pointers, so a pane deleted elsewhere reads as null here, just like an
  // unknown id.
  return it == panes_by_id_.end() ? nullptr : it->second.data();
}

void FrameWindow::ShowPane(UINT id) {
  if (QDockWidget* pane = FindPane(id)) {
    pane->show();
    pane->raise();
  }
}

void FrameWindow::ClosePane(UINT id) {
  if (QDockWidget* pane = FindPane(id))
    pane->close();
}

bool FrameWindow::IsPaneOpen(UINT id) const {
  QDockWidget* pane = FindPane(id);
  return pane != nullptr && !pane->isHidden();
}

void FrameWindow::SaveBarState(const QString& section) const {
  if (Application* app = Application::Instance()) {
    bars_->SaveState(app->GetProfile(), section);
    app->GetProfile().WriteProfileBinary(section, QStringLiteral("Layout"), saveState());
  }
}

void FrameWindow::LoadBarState(const QString& section) {
  if (Application* app = Application::Instance()) {
    bars_->LoadState(app->GetProfile(), section);
    // restoreState matches toolbars and docking panes by object name, so those that are to be
    // placed must be created before this call. With nothing stored, the current layout stays.
    const QByteArray layout = app->GetProfile().GetProfileBinary(section, QStringLiteral("Layout"));
    if (!layout.isEmpty())
      restoreState(layout);
  }
}

Document* FrameWindow::GetActiveDocument() const {
  View* view = GetActiveView();
  return view != nullptr ? view->GetDocument() : nullptr;
}

void FrameWindow::SetActiveView(View* view) {
  View* old = active_view_;
  if (old == view)
    return;
  // Set before either view is told, so a handler that asks for the active view already gets the
  // new one. The old view hears of the change first.
  active_view_ = view;
  if (old != nullptr)
    old->OnActivateView(false, view, old);
  if (view != nullptr)
    view->OnActivateView(true, view, old);
  RequestCommandUpdate();
}

void FrameWindow::UpdateCommandUI() {
  bars_->UpdateAll();
}

void FrameWindow::RequestCommandUpdate() {
  // A refresh that is already pending covers this request too.
  if (!idle_update_->isActive())
    idle_update_->start();
}

UINT FrameWindow::TrackPopupMenu(UINT menu_id, int sub_menu, QPoint screen_pos,
                                 CommandTarget* owner) {
  const auto* items = Resources().Menu(menu_id);
  // An unknown menu or an index out of range returns 0, the same as a menu closed without a
  // choice.
  if (items == nullptr || sub_menu < 0 || sub_menu >= static_cast<int>(items->size()))
    return 0;
  const auto& popup = (*items)[static_cast<size_t>(sub_menu)];
  return TrackPopupMenu(popup.items, screen_pos, owner);
}

UINT FrameWindow::TrackPopupMenu(const std::vector<MenuItem>& items, QPoint screen_pos,
                                 CommandTarget* owner) {
  CommandTarget& target = owner != nullptr ? *owner : *this;
  auto menu = CommandBars::BuildPopup(items);
  // Held in a std::function because it calls itself to reach submenus. States are asked of the
  // target that will also run the chosen command, so the menu shows what that route would accept.
  std::function<void(QMenu&)> update = [&](QMenu& m) {
    for (QAction* action : m.actions()) {
      if (action->menu() != nullptr) {
        update(*action->menu());
      } else if (!action->isSeparator()) {
        target.QueryCommand(action->data().toUInt()).ApplyTo(*action);
      }
    }
  };
  update(*menu);
  const UINT chosen = Dialogs().TrackPopupMenu(*menu, screen_pos);
  if (chosen != 0) {
    target.ExecuteCommand(chosen);
    RequestCommandUpdate();
  }
  return chosen;
}

bool FrameWindow::OnCmdMsg(UINT id, CommandUpdate* update) {
  static const auto map = CommandMap<FrameWindow>()
                              .On(ID_VIEW_TOOLBAR, &FrameWindow::OnViewToolbar)
                              .OnUpdate(ID_VIEW_TOOLBAR, &FrameWindow::OnUpdateViewToolbar)
                              .On(ID_VIEW_STATUS_BAR, &FrameWindow::OnViewStatusBar)
                              .OnUpdate(ID_VIEW_STATUS_BAR, &FrameWindow::OnUpdateViewStatusBar);
  return map.Dispatch(*this, id, update);
}

bool FrameWindow::RouteCommand(UINT id, CommandUpdate* update) {
  // A step that returns true ends the search, so a view's handler hides the frame's handler for
  // the same id.
  if (View* view = GetActiveView(); view != nullptr && view->RouteCommand(id, update))
    return true;
  if (OnCmdMsg(id, update))
    return true;
  Application* app = Application::Instance();
  return app != nullptr && app->OnCmdMsg(id, update);
}

LRESULT FrameWindow::WindowProc(const platform::Message& message) {
  switch (message.msg) {
    case WM_CLOSE:
      // close() leads to closeEvent, so this message can be refused by OnClose just like a click
      // on the close button.
      close();
      return 0;
    case WM_COMMAND:
      // The command id is in the low word: a wParam of 0x1E101 gives 0xE101, which is 57601 or
      // ID_FILE_OPEN.
      ExecuteCommand(LOWORD(message.wParam));
      return 0;
    default:
      return MessageWindow::WindowProc(message);
  }
}

QWidget* FrameWindow::OnCreateControl(UINT, QToolBar&) {
  return nullptr;
}

void FrameWindow::EndOwnedDialogs() {
  EndModalLoopsOf(*this);
  // The search covers nested children too, so a dialog whose parent is a pane inside the frame is
  // also ended.
  for (QDialog* dialog : findChildren<QDialog*>()) {
    if (dialog->isVisible())
      dialog->done(QDialog::Rejected);
  }
}

void FrameWindow::closeEvent(QCloseEvent* event) {
  // A refusal must leave everything intact, so nothing is ended or released before OnClose has
  // agreed.
  if (!OnClose()) {
    event->ignore();
    return;
  }
  EndOwnedDialogs();
  event->accept();
  // No message reaches a closed frame.
  ReleaseHandle();
  QMainWindow::closeEvent(event);
  if (testAttribute(Qt::WA_DeleteOnClose)) {
    // Qt would delete the frame from whichever event loop runs next, which
    // may be a dialog's inside one of the frame's own handlers.
    setAttribute(Qt::WA_DeleteOnClose, false);
    DeleteAfterModalLoops(*this, first_loop_);
  }
}

QMenu* FrameWindow::createPopupMenu() {
  QMenu* menu = QMainWindow::createPopupMenu();
  // A state that no handler set counts as disabled, so the entry is left out.
  if (!QueryCommand(ID_VIEW_CUSTOMIZE).enabled().value_or(false))
    return menu;
  // Qt returns null when the window has no toolbars or docking panes to list.
  if (menu == nullptr)
    menu = new QMenu(this);
  else
    menu->addSeparator();
  QAction* customize = bars_->Action(ID_VIEW_CUSTOMIZE);
  customize->setEnabled(true);
  menu->addAction(customize);
  return menu;
}

void FrameWindow::OnViewToolbar() {
  // Only the first direct toolbar is toggled, the same one whose visibility OnUpdateViewToolbar
  // reports as the check mark.
  for (QToolBar* bar : findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
    bar->setVisible(!bar->isVisible());
    break;
  }
}

void FrameWindow::OnUpdateViewToolbar(CommandUpdate& update) {
  const auto bars = findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly);
  update.Enable(!bars.isEmpty());
  update.SetCheck(!bars.isEmpty() && bars.front()->isVisible() ? 1 : 0);
}

void FrameWindow::OnViewStatusBar() {
  statusBar()->setVisible(!statusBar()->isVisible());
}

void FrameWindow::OnUpdateViewStatusBar(CommandUpdate& update) {
  update.SetCheck(statusBar()->isVisible() ? 1 : 0);
}

}  // namespace ui
