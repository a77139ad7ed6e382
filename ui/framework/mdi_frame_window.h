// The main frame of a multi-document program: document frames live as tabs
// in a QMdiArea. Commands go to the active child frame (its view, its
// document, the frame) before the main frame and the application; the menu
// bar shows the active document's menu, or the frame's own without one.
#pragma once

#include <memory>
#include <vector>

#include <QList>
#include <QPointer>
#include <QUrl>

#include "ui/framework/child_frame.h"
#include "ui/framework/frame_window.h"

class QMdiArea;
class QMdiSubWindow;
class QTabBar;

namespace ui {

class MdiFrameWindow : public FrameWindow {
 public:
  explicit MdiFrameWindow(QWidget* parent = nullptr);
  ~MdiFrameWindow() override;

  QMdiArea& MdiArea() const { return *mdi_area_; }

  // The active document frame (the last one activated while the main frame is
  // inactive), or null; never one that is closing.
  ChildFrame* MDIGetActive() const;
  void MDIActivate(ChildFrame* frame);
  std::vector<ChildFrame*> ChildFrames() const;
  // Takes a new document frame into the MDI area (hidden until shown).
  ChildFrame* AddChildFrame(std::unique_ptr<ChildFrame> frame);

  View* GetActiveView() const override;
  // The caption: the program's name, with the active document's title.
  void OnUpdateFrameTitle();
  // Lets files dropped on the frame open as documents.
  void DragAcceptFiles(bool accept = true) { setAcceptDrops(accept); }
  // Opens the local files among dropped URLs; returns how many opened.
  int OpenDroppedFiles(const QList<QUrl>& urls);

  // Re-reads which document frame is active (after one closed).
  void RefreshActiveChild() { SubWindowActivated(nullptr); }

  bool OnCmdMsg(UINT id, CommandUpdate* update) override;
  bool RouteCommand(UINT id, CommandUpdate* update) override;

 protected:
  // Asks every document to save, then closes them all.
  bool OnClose() override;
  // A different document frame became active (null: none is left).
  virtual void OnActiveChildChanged(ChildFrame* frame);

  // A right click on a document's tab (the frame has been activated first).
  // The main frame shows the tab's menu here; the base does nothing.
  virtual void OnTabContextMenu(ChildFrame* frame, QPoint screen_pos);

  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void SubWindowActivated(QMdiSubWindow* window);
  void OnWindowCascade();
  void OnWindowTile();
  void OnWindowArrange();

  QMdiArea* mdi_area_;
  QPointer<QTabBar> tab_bar_;
  UINT frame_menu_ = 0;
  QString base_title_;
  QPointer<ChildFrame> last_active_;
};

}  // namespace ui
