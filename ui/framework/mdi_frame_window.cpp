/*
 * Keeps the tabs of a QMdiArea, the menu bar, the active view and the caption in step with the
 * document frame in use. Qt's activation signal leads to SubWindowActivated, which compares the
 * frame with last_active_ and calls OnActiveChildChanged when it differs. A frame that is closing
 * can still be listed by the MDI area, so lookups skip those whose IsClosing() is true. Commands
 * start at the active child and move outward until something handles them. Right clicks on tabs
 * arrive through an event filter, and dropped files through the drag and drop events.
 */
#include "ui/framework/mdi_frame_window.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMdiArea>
#include <QMimeData>
#include <QMouseEvent>
#include <QTabBar>

#include "ui/framework/application.h"
#include "ui/framework/child_frame.h"
#include "ui/framework/command_bars.h"
#include "ui/framework/command_map.h"
#include "ui/framework/doc_template.h"
#include "ui/framework/document.h"
#include "ui/framework/framework_ids.h"
#include "ui/framework/resource_tables.h"
#include "ui/framework/view.h"

namespace ui {

MdiFrameWindow::MdiFrameWindow(QWidget* parent) : FrameWindow(parent), mdi_area_(new QMdiArea) {
  mdi_area_->setViewMode(QMdiArea::TabbedView);
  mdi_area_->setDocumentMode(true);
  mdi_area_->setTabsMovable(true);
  mdi_area_->setTabsClosable(false);
  // Closing a window brings forward the one used before it, as desktop
  // programs do, so that closing in a row closes the recent ones first.
  mdi_area_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
  // The area was made without a parent; from here the main window owns it.
  setCentralWidget(mdi_area_);
  // The tabs of the tabbed view are a tab bar inside the MDI area.
  tab_bar_ = mdi_area_->findChild<QTabBar*>();
  // The lookup gives null if the area has no tab bar; the frame then works without tab context
  // menus.
  if (tab_bar_)
    tab_bar_->installEventFilter(this);
  connect(mdi_area_, &QMdiArea::subWindowActivated, this,
          [this](QMdiSubWindow* window) { SubWindowActivated(window); });
}

MdiFrameWindow::~MdiFrameWindow() {
  // The MDI area and its windows are deleted after this object: what they
  // report while going must not reach it.
  disconnect(mdi_area_, nullptr, this, nullptr);
  // tab_bar_ is a QPointer, so it reads null here if the bar has already been destroyed.
  if (tab_bar_)
    tab_bar_->removeEventFilter(this);
}

// The current sub-window wins unless it is closing. Otherwise the loop runs through the whole list
// without stopping: Qt lists the most recently activated window last, so the last match is the one
// wanted. With history A, B, C and C closing, frame goes from C to A to B, and B is returned.
ChildFrame* MdiFrameWindow::MDIGetActive() const {
  auto* frame = dynamic_cast<ChildFrame*>(mdi_area_->currentSubWindow());
  if (frame != nullptr && !frame->IsClosing())
    return frame;
  // The current window is closing: the next one in activation order.
  for (QMdiSubWindow* window : mdi_area_->subWindowList(QMdiArea::ActivationHistoryOrder)) {
    auto* other = dynamic_cast<ChildFrame*>(window);
    if (other != nullptr && !other->IsClosing() && other != frame)
      frame = other;
  }
  // If no other frame qualified, frame still points to the closing one, so it is tested again
  // before it is returned.
  return frame != nullptr && !frame->IsClosing() ? frame : nullptr;
}

// Null is ignored because QMdiArea would take it as a request to deactivate the current window.
void MdiFrameWindow::MDIActivate(ChildFrame* frame) {
  if (frame != nullptr)
    mdi_area_->setActiveSubWindow(frame);
}

// The pointers are not owned, and the list is a snapshot: closing a frame while walking it does
// not change the vector.
std::vector<ChildFrame*> MdiFrameWindow::ChildFrames() const {
  std::vector<ChildFrame*> frames;
  for (QMdiSubWindow* window : mdi_area_->subWindowList()) {
    auto* frame = dynamic_cast<ChildFrame*>(window);
    if (frame != nullptr && !frame->IsClosing())
      frames.push_back(frame);
  }
  return frames;
}

ChildFrame* MdiFrameWindow::AddChildFrame(std::unique_ptr<ChildFrame> frame) {
  // Ownership passes from the unique_ptr to the MDI area, which becomes the frame's parent. The
  // returned pointer is for use, not for deletion.
  ChildFrame* raw = frame.release();
  mdi_area_->addSubWindow(raw);
  return raw;
}

View* MdiFrameWindow::GetActiveView() const {
  ChildFrame* frame = MDIGetActive();
  return frame != nullptr ? frame->GetActiveView() : nullptr;
}

// The map is built once, on the first call, and shared by all instances; the object to act on is
// passed to Dispatch. Ids it does not handle go on to the base class.
bool MdiFrameWindow::OnCmdMsg(UINT id, CommandUpdate* update) {
  static const auto map = CommandMap<MdiFrameWindow>()
                              .On(ID_WINDOW_CASCADE, &MdiFrameWindow::OnWindowCascade)
                              .On(ID_WINDOW_TILE_HORZ, &MdiFrameWindow::OnWindowTile)
                              .On(ID_WINDOW_TILE_VERT, &MdiFrameWindow::OnWindowTile)
                              .On(ID_WINDOW_ARRANGE, &MdiFrameWindow::OnWindowArrange);
  return map.Dispatch(*this, id, update) || FrameWindow::OnCmdMsg(id, update);
}

// The first handler to return true ends the search, so a child frame can override a command that
// the main frame or the application also knows.
bool MdiFrameWindow::RouteCommand(UINT id, CommandUpdate* update) {
  if (ChildFrame* child = MDIGetActive(); child != nullptr && child->RouteCommand(id, update)) {
    return true;
  }
  if (OnCmdMsg(id, update))
    return true;
  Application* app = Application::Instance();
  return app != nullptr && app->OnCmdMsg(id, update);
}

// Returning false keeps the window open. Saving comes before any document is closed, so a refused
// or failed save leaves all of them open.
bool MdiFrameWindow::OnClose() {
  Application* app = Application::Instance();
  if (app == nullptr)
    return true;
  if (!app->SaveAllModified())
    return false;
  app->CloseAllDocuments(false);
  return true;
}

void MdiFrameWindow::SubWindowActivated(QMdiSubWindow* window) {
  // Qt reports null when the main frame loses focus; the last frame stays the
  // active one for commands until another is activated or it closes.
  auto* frame = dynamic_cast<ChildFrame*>(window);
  if (frame == nullptr)
    frame = MDIGetActive();
  // Focus leaving and returning reports the same frame again; stopping here avoids setting the
  // menu and view anew each time.
  if (frame == last_active_)
    return;
  // Stored before the call, so that a nested report of the same frame during OnActiveChildChanged
  // returns early.
  last_active_ = frame;
  OnActiveChildChanged(frame);
}

void MdiFrameWindow::OnActiveChildChanged(ChildFrame* frame) {
  // The frame's own menu is read on the first change, before SetMenu below can replace it; 0 means
  // it is not known yet.
  if (frame_menu_ == 0)
    frame_menu_ = Bars().CurrentMenu();
  UINT menu = frame_menu_;
  // The document's menu is taken only if the document, its template and a menu resource under the
  // template's id all exist. If the frame's menu is 10 and the template's is 20, activating the
  // document shows 20, and losing the last frame brings back 10.
  if (frame != nullptr) {
    Document* doc = frame->GetActiveDocument();
    if (doc != nullptr && doc->GetDocTemplate() != nullptr &&
        Resources().Menu(doc->GetDocTemplate()->ResourceId()) != nullptr) {
      menu = doc->GetDocTemplate()->ResourceId();
    }
  }
  if (menu != 0)
    Bars().SetMenu(menu);
  SetActiveView(frame != nullptr ? frame->GetActiveView() : nullptr);
  OnUpdateFrameTitle();
  RequestCommandUpdate();
}

void MdiFrameWindow::OnUpdateFrameTitle() {
  // A non-empty title is kept from then on, so later calls build on the plain name and not on a
  // caption that already holds a document's title. "Base" with document "Clip1" gives "Base -
  // Clip1".
  if (base_title_.isEmpty())
    base_title_ = windowTitle();
  ChildFrame* frame = MDIGetActive();
  Document* doc = frame != nullptr ? frame->GetActiveDocument() : nullptr;
  setWindowTitle(doc != nullptr ? base_title_ + QStringLiteral(" - ") + doc->GetTitle()
                                : base_title_);
}

void MdiFrameWindow::OnTabContextMenu(ChildFrame*, QPoint) {}

// Returning true consumes the press, so the tab bar does not see a right click that was handled
// here. Everything else goes on to the base class.
bool MdiFrameWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tab_bar_ && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton) {
      const int index = tab_bar_->tabAt(mouse->position().toPoint());
      // The tabs follow the creation order list, which moving a tab reorders.
      const auto windows = mdi_area_->subWindowList(QMdiArea::CreationOrder);
      // tabAt gives -1 for a click beside the tabs, which fails this test and leaves the event to
      // the base class.
      if (index >= 0 && index < windows.size()) {
        if (auto* frame = dynamic_cast<ChildFrame*>(windows.at(index))) {
          MDIActivate(frame);
          OnTabContextMenu(frame, mouse->globalPosition().toPoint());
          return true;
        }
      }
    }
  }
  return FrameWindow::eventFilter(watched, event);
}

// Qt delivers a drop only if the drag was accepted on entry, so drags without URLs never reach
// dropEvent.
void MdiFrameWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls())
    event->acceptProposedAction();
}

void MdiFrameWindow::dropEvent(QDropEvent* event) {
  OpenDroppedFiles(event->mimeData()->urls());
  event->acceptProposedAction();
}

// Files that fail to open are skipped without stopping the rest: of three URLs, one remote and one
// that cannot be opened, the result is 1.
int MdiFrameWindow::OpenDroppedFiles(const QList<QUrl>& urls) {
  Application* app = Application::Instance();
  if (app == nullptr)
    return 0;
  int opened = 0;
  for (const QUrl& url : urls) {
    // Only files of this machine; a remote address is not fetched.
    if (url.isLocalFile() && app->OpenDocumentFile(url.toLocalFile()) != nullptr)
      ++opened;
  }
  return opened;
}

void MdiFrameWindow::OnWindowCascade() {
  mdi_area_->cascadeSubWindows();
}
void MdiFrameWindow::OnWindowTile() {
  mdi_area_->tileSubWindows();
}
void MdiFrameWindow::OnWindowArrange() {
  mdi_area_->tileSubWindows();
}

}  // namespace ui
