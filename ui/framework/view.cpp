#include "ui/framework/view.h"

#include "ui/framework/child_frame.h"
#include "ui/framework/document.h"
#include "ui/framework/window_messages.h"

namespace ui {

View::View(QWidget* parent) : QWidget(parent) {}

View::~View() {
  ReleaseHandle();
  if (Document* doc = document_) {
    doc->RemoveView(this);
    // A frame deleted outright still closes the document it showed last.
    if (doc->Views().empty() && !doc->IsClosing())
      doc->OnCloseDocument();
  }
}

ChildFrame* View::GetParentFrame() const {
  for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
    if (auto* frame = dynamic_cast<ChildFrame*>(w))
      return frame;
  }
  return nullptr;
}

void View::OnInitialUpdate() {
  OnUpdate(nullptr, 0, nullptr);
}

void View::OnUpdate(View*, LPARAM, const void*) {
  update();
}

void View::OnActivateView(bool, View*, View*) {}

bool View::RouteCommand(UINT id, CommandUpdate* update) {
  if (OnCmdMsg(id, update))
    return true;
  return document_ != nullptr && document_->RouteCommand(id, update);
}

LRESULT View::WindowProc(const platform::Message& message) {
  if (message.msg == WM_COMMAND) {
    ExecuteCommand(LOWORD(message.wParam));
    return 0;
  }
  return MessageWindow::WindowProc(message);
}

}  // namespace ui
