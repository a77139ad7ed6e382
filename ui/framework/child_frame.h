// A document's frame inside the main frame's tabbed MDI area. It holds one
// view and passes commands to it before its own handlers.
#pragma once

#include <QMdiSubWindow>
#include <QPointer>

#include "ui/framework/command_target.h"
#include "ui/framework/message_window.h"

namespace ui {

class Document;
class MdiFrameWindow;
class View;

class ChildFrame : public QMdiSubWindow, public MessageWindow, public CommandTarget {
 public:
  ChildFrame();
  ~ChildFrame() override;

  View* GetActiveView() const { return view_; }
  Document* GetActiveDocument() const;
  MdiFrameWindow* GetMDIFrame() const;

  // Takes the view into the frame. Frames with bars around the view (rulers)
  // override it to lay them out; the base makes the view the frame's widget.
  virtual void SetView(View* view);

  // Makes this the active frame of the MDI area.
  void MDIActivate();
  // The caption: the document's title.
  void OnUpdateFrameTitle();
  bool IsClosing() const { return closed_; }

  // The view's route, then the frame's own handlers.
  bool RouteCommand(UINT id, CommandUpdate* update) override;
  LRESULT WindowProc(const platform::Message& message) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Records the view without placing it, for frames that put it into a
  // widget of their own (between rulers).
  void AttachView(View* view);

 private:
  friend class Document;
  friend class MultiDocTemplate;
  // Closes without asking the document (it is closing itself).
  void CloseForDocument();
  void DetachView();

  QPointer<View> view_;
  bool force_close_ = false;
  bool closed_ = false;
};

}  // namespace ui
