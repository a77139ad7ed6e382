/*
 * Holds the single dialog service in use and sends message boxes to it. Both AfxMessageBox
 * overloads end in Dialogs().MessageBox, and so do the library reports that the hook turns into
 * boxes, so swapping the service redirects them all.
 */
#include "ui/framework/dialog_service.h"

#include <cstdio>

#include <QApplication>
#include <QThread>

#include "platform/report.h"
#include "ui/framework/framework_ids.h"
#include "ui/framework/qt_dialog_service.h"
#include "ui/framework/resource_tables.h"

namespace ui {
namespace {

// Built on first use, and returned by reference so that SetDialogService can exchange the owner
// itself.
std::unique_ptr<DialogService>& Current() {
  static std::unique_ptr<DialogService> service = std::make_unique<QtDialogService>();
  return service;
}

}  // namespace

DialogService& Dialogs() {
  return *Current();
}

std::unique_ptr<DialogService> SetDialogService(std::unique_ptr<DialogService> service) {
  // Dialogs() dereferences the pointer unchecked, so it must never become null.
  if (!service)
    service = std::make_unique<QtDialogService>();
  // After the swap the old service belongs to the caller; dropping the result destroys it.
  std::swap(Current(), service);
  return service;
}

int DismissedAnswer(UINT type) {
  // The mask removes icon and font bits: MB_YESNO with MB_ICONEXCLAMATION is 0x34, which leaves 4
  // and answers IDNO.
  switch (type & MB_TYPEMASK) {
    case MB_OK:
      return IDOK;
    case MB_YESNO:
      return IDNO;
    case MB_ABORTRETRYIGNORE:
      return IDABORT;
    default:
      return IDCANCEL;
  }
}

int AfxMessageBox(const QString& text, UINT type) {
  return Dialogs().MessageBox(QApplication::activeWindow(), text, Resources().String(IDR_MAINFRAME),
                              type);
}

int AfxMessageBox(UINT string_id, UINT type) {
  return AfxMessageBox(Resources().String(string_id), type);
}

void InstallReportHook() {
  platform::SetReportHook([](std::string_view text, platform::ReportKind kind) {
    if (kind != platform::ReportKind::kMessageBox) {
      // Debugger texts go to standard error, as without the hook.
      std::fwrite(text.data(), 1, text.size(), stderr);
      if (text.empty() || text.back() != '\n')
        std::fputc('\n', stderr);
      return;
    }
    // An owned copy, because a queued box may run after the viewed text is gone.
    const QString message = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    auto* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() == app->thread()) {
      AfxMessageBox(message);
    } else {
      // A library thread does not wait for the box: the user-interface thread
      // may itself be waiting for that thread to stop.
      QMetaObject::invokeMethod(
          app, [message] { AfxMessageBox(message); }, Qt::QueuedConnection);
    }
  });
}

}  // namespace ui
