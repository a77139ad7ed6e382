/*
 * Connects a window to its document: commands go to the view first and then to the document, and
 * painting and printing both end in OnDraw by default. Print and OnFilePrintPreview get their
 * settings from PreparePrintRun, which lets OnPreparePrinting refuse the run, and both produce
 * their pages through PrintPages.
 */
#include "ui/framework/view.h"

#include <optional>

#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "ui/framework/application.h"
#include "ui/framework/child_frame.h"
#include "ui/framework/dialog_service.h"
#include "ui/framework/document.h"
#include "ui/framework/framework_ids.h"
#include "ui/framework/resource_tables.h"
#include "ui/framework/window_messages.h"

namespace ui {

View::View(QWidget* parent) : QWidget(parent) {}

View::~View() {
  ReleaseHandle();
  if (Document* doc = document_) {
    // The view is removed before the list is checked, so the last view finds it empty. The
    // IsClosing test keeps a document that is already closing from being closed again.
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

void View::OnDraw(QPainter&) {}

void View::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  OnDraw(painter);
}

bool View::OnPreparePrinting(PrintInfo& info) {
  return DoPreparePrinting(info);
}

bool View::DoPreparePrinting(PrintInfo& info) {
  // Only an ordinary print asks the user; a false answer from the dialog ends the run before any
  // painter is started.
  if (info.direct || info.preview)
    return true;
  return Dialogs().PrintDialog(this, *info.printer);
}

void View::OnBeginPrinting(QPainter&, PrintInfo&) {}

void View::OnPrint(QPainter& painter, PrintInfo&) {
  OnDraw(painter);
}

void View::OnEndPrinting(QPainter&, PrintInfo&) {}

void View::OnFilePrint() {
  Print(false);
}

void View::OnFilePrintDirect() {
  Print(true);
}

void View::OnFilePrintPreview() {
  const std::optional<PrintInfo> info = PreparePrintRun(false, true);
  if (!info)
    return;
  QPrintPreviewDialog preview(info->printer, this);
  // The preview may ask for its pages more than once, so each request works on a fresh copy of the
  // settings aimed at the preview's printer. Capturing info by reference holds because DoModal
  // runs within this function.
  connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this, &info](QPrinter* target) {
    PrintInfo run = *info;
    run.printer = target;
    QPainter painter(target);
    PrintPages(painter, run);
  });
  Dialogs().DoModal(preview);
}

void View::Print(bool direct) {
  std::optional<PrintInfo> info = PreparePrintRun(direct, false);
  if (!info)
    return;
  QPainter painter;
  // When the printer cannot be started, the user is told and none of the begin, page or end hooks
  // run.
  if (!painter.begin(info->printer)) {
    AfxMessageBox(Resources().String(kStrPrintFailed), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  PrintPages(painter, *info);
  painter.end();
}

std::optional<PrintInfo> View::PreparePrintRun(bool direct, bool preview) {
  Application* app = Application::Instance();
  if (app == nullptr)
    return std::nullopt;
  PrintInfo info;
  info.printer = &app->Printer();
  info.direct = direct;
  info.preview = preview;
  if (!OnPreparePrinting(info))
    return std::nullopt;
  return info;
}

void View::PrintPages(QPainter& painter, PrintInfo& info) {
  printing_ = true;
  OnBeginPrinting(painter, info);
  // Both ends are included and the limits are read after OnBeginPrinting, which may change them.
  // Pages 2 to 4 take two newPage calls, as the painter starts on a page already.
  for (int page = info.min_page; page <= info.max_page; ++page) {
    if (page > info.min_page)
      info.printer->newPage();
    info.current_page = page;
    // Keeps a transform, clip or pen set by OnPrint from carrying over to the next page.
    painter.save();
    OnPrint(painter, info);
    painter.restore();
  }
  OnEndPrinting(painter, info);
  printing_ = false;
}

}  // namespace ui
