// Points the measurement library's message boxes, dialogs and file questions
// at the program's dialog service, so they look like the program's own and
// tests script them like any other. Header only: the library's tests use it
// without linking the program.
#pragma once

#include <QDialog>

#include "measure/dialog_hooks.h"
#include "ui/framework/dialog_service.h"

inline void InstallMeasureDialogHooks() {
  measure::DialogHooks hooks;
  hooks.message_box = [](QWidget*, const QString& text, unsigned type) {
    return ui::AfxMessageBox(text, type);
  };
  hooks.do_modal = [](QDialog& dialog) { return ui::Dialogs().DoModal(dialog); };
  hooks.save_file = [](QWidget* parent, const QString& title, const QString& file_name,
                       const QString& description, const QString& patterns) {
    ui::FileDialogRequest request;
    request.open = false;
    request.title = title;
    request.file_name = file_name;
    request.filters = {{description, patterns}};
    request.default_suffix = patterns.section(QLatin1Char(';'), 0, 0).section(QLatin1Char('.'), 1);
    request.file_must_exist = false;
    const auto chosen = ui::Dialogs().FileDialog(parent, request);
    return chosen ? chosen->path : QString();
  };
  measure::SetDialogHooks(std::move(hooks));
}
