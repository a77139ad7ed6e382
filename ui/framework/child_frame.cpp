/*
 * Ties a view to its MDI subwindow, routes commands and messages to it, and runs the closing
 * sequence. Every close ends in closeEvent, whether it comes from the user, from WM_CLOSE or from
 * the document through CloseForDocument. There the document may refuse, the view is detached, and
 * a document left without views is closed too. The closed_ flag makes that sequence run once.
 */
#include "ui/framework/child_frame.h"

#include <QCloseEvent>
#include <QMdiArea>

#include "ui/framework/document.h"
#include "ui/framework/mdi_frame_window.h"
#include "ui/framework/view.h"
#include "ui/framework/window_messages.h"

namespace ui {

ChildFrame::ChildFrame() {
  // Qt deletes the frame after an accepted close, so a plain pointer to it must not be kept beyond
  // that.
  setAttribute(Qt::WA_DeleteOnClose);
}

ChildFrame::~ChildFrame() {
  // Covers a frame destroyed without having been closed.
  ReleaseHandle();
}

Document* ChildFrame::GetActiveDocument() const {
  return view_ ? view_->GetDocument() : nullptr;
}

MdiFrameWindow* ChildFrame::GetMDIFrame() const {
  for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
    if (auto* frame = dynamic_cast<MdiFrameWindow*>(w))
      return frame;
  }
  return nullptr;
}

void ChildFrame::SetView(View* view) {
  view_ = view;
  setWidget(view);
}

void ChildFrame::AttachView(View* view) {
  view_ = view;
}

void ChildFrame::MDIActivate() {
  if (QMdiArea* area = mdiArea())
    area->setActiveSubWindow(this);
}

void ChildFrame::OnUpdateFrameTitle() {
  Document* doc = GetActiveDocument();
  if (doc == nullptr)
    return;
  QString title = doc->GetTitle();
  const auto& views = doc->Views();
  if (views.size() > 1) {
    const auto it = std::find(views.begin(), views.end(), view_.data());
    // Views are numbered from 1, and only when there are several: the second view of "Plan" reads
    // "Plan:2".
    title += QStringLiteral(":%1").arg(it - views.begin() + 1);
  }
  setWindowTitle(title);
  // The main frame's title follows the active child, so other children leave it alone.
  if (MdiFrameWindow* main = GetMDIFrame(); main != nullptr && main->MDIGetActive() == this) {
    main->OnUpdateFrameTitle();
  }
}

bool ChildFrame::RouteCommand(UINT id, CommandUpdate* update) {
  if (view_ && view_->RouteCommand(id, update))
    return true;
  return OnCmdMsg(id, update);
}

LRESULT ChildFrame::WindowProc(const platform::Message& message) {
  switch (message.msg) {
    case WM_CLOSE:
      // Goes through closeEvent, so the document can still refuse; the reply is 0 either way.
      close();
      return 0;
    case WM_COMMAND:
      ExecuteCommand(LOWORD(message.wParam));
      return 0;
    default:
      return MessageWindow::WindowProc(message);
  }
}

void ChildFrame::closeEvent(QCloseEvent* event) {
  if (closed_) {
    event->accept();
    return;
  }
  Document* doc = GetActiveDocument();
  if (!force_close_ && doc != nullptr && !doc->CanCloseFrame(this)) {
    event->ignore();
    return;
  }
  // Set before the document is told anything, so a CloseForDocument call arriving during the steps
  // below does nothing more.
  closed_ = true;
  event->accept();
  ReleaseHandle();
  Document* last_of = nullptr;
  if (doc != nullptr) {
    DetachView();
    // Checked after the detach, when this view no longer counts. A document that is already
    // closing its frames is not told to close again.
    if (doc->Views().empty() && !doc->IsClosing())
      last_of = doc;
  }
  QMdiSubWindow::closeEvent(event);
  // The document goes with its last frame.
  if (last_of != nullptr)
    last_of->OnCloseDocument();
  if (MdiFrameWindow* main = GetMDIFrame())
    main->RefreshActiveChild();
}

void ChildFrame::CloseForDocument() {
  // Skips the CanCloseFrame question, as the document has already decided.
  force_close_ = true;
  if (!closed_)
    close();
}

void ChildFrame::DetachView() {
  if (!view_)
    return;
  view_->ReleaseHandle();
  if (Document* doc = view_->GetDocument())
    doc->RemoveView(view_);
}

}  // namespace ui
