// The dialog service of the program: the real Qt dialogs.
#pragma once

#include "ui/framework/dialog_service.h"

namespace ui {

// The service with the real Qt dialogs.
class QtDialogService : public DialogService {
 public:
  // The UINT type carries the MB_ flags and the int is the button's id, the convention
  // ScriptedDialogService follows too.
  int MessageBox(QWidget* parent, const QString& text, const QString& caption, UINT type) override;
  int DoModal(QDialog& dialog) override;
  // The empty optional leaves room for no file chosen, so a caller tests the result before reading
  // a path.
  std::optional<FileDialogResult> FileDialog(QWidget* parent,
                                             const FileDialogRequest& request) override;
  std::optional<QString> FolderDialog(QWidget* parent, const QString& title,
                                      const QString& start) override;
  UINT TrackPopupMenu(QMenu& menu, QPoint screen_pos) override;
  bool PrintDialog(QWidget* parent, QPrinter& printer) override;
  bool PageSetupDialog(QWidget* parent, QPrinter& printer) override;
  // custom may be null; when given it is a non-const pointer, so the colours can be changed in
  // place.
  std::optional<QColor> ColorDialog(QWidget* parent, const QColor& initial,
                                    CustomColors* custom) override;
  std::optional<QFont> FontDialog(QWidget* parent, const QFont& initial) override;
};

}  // namespace ui
