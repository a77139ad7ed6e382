// Every message box, modal dialog, file dialog and pop-up menu of the program
// goes through one service: the real Qt dialogs in the program, a script in
// tests (ScriptedDialogService) that answers them and records what was shown.
// Each is a modal loop shown for its parent (modal_loop.h): when the parent's
// window closes meanwhile, the request ends and answers Cancel (nothing
// chosen), whatever the user does after.
#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "platform/wintypes.h"

class QDialog;
class QMenu;
class QPrinter;
class QWidget;

namespace ui {

// Message box buttons, icons and answers, with their Windows numbers.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_TYPEMASK = 0xF;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_ICONMASK = 0xF0;
// Ours, beside the Windows bits: the text is a table whose columns are lined
// up with spaces, shown in the system's fixed-pitch font.
constexpr UINT MB_FIXEDFONT = 0x01000000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// One file dialog: the filters are {description, patterns} pairs with patterns
// separated by ';' ("*.jpg;*.jpeg").
struct FileDialogRequest {
  bool open = true;
  QString title;
  QString file_name;  // initial name or folder
  std::vector<std::pair<QString, QString>> filters;
  int filter_index = 0;  // 0-based, the filter shown first
  QString default_suffix;
  bool overwrite_prompt = true;
  bool file_must_exist = true;
};

// The 16 custom colours of a colour dialog, which a caller keeps from one
// colour dialog to the next.
using CustomColors = std::array<COLORREF, 16>;

struct FileDialogResult {
  QString path;
  int filter_index = 0;  // 0-based, the filter chosen
};

class DialogService {
 public:
  virtual ~DialogService() = default;

  // Returns the button pressed (IDOK, IDCANCEL, IDYES ...).
  virtual int MessageBox(QWidget* parent, const QString& text, const QString& caption,
                         UINT type) = 0;
  // Runs a dialog modally; returns IDOK when accepted, IDCANCEL when rejected,
  // or the code the dialog ended with.
  virtual int DoModal(QDialog& dialog) = 0;
  // The chosen file, or nothing on Cancel.
  virtual std::optional<FileDialogResult> FileDialog(QWidget* parent,
                                                     const FileDialogRequest& request) = 0;
  // The chosen folder, or nothing on Cancel.
  virtual std::optional<QString> FolderDialog(QWidget* parent, const QString& title,
                                              const QString& start) = 0;
  // Shows a pop-up menu at a screen position; returns the command id of the
  // chosen item (the action's data) or 0.
  virtual UINT TrackPopupMenu(QMenu& menu, QPoint screen_pos) = 0;
  // The print dialog and the print setup for a printer; false on Cancel.
  virtual bool PrintDialog(QWidget* parent, QPrinter& printer) = 0;
  virtual bool PageSetupDialog(QWidget* parent, QPrinter& printer) = 0;
  // The colour dialog, opened on `initial`; the chosen colour, or nothing on
  // Cancel. With custom colours, the dialog shows them and they come back as
  // the user left them (also after Cancel).
  virtual std::optional<QColor> ColorDialog(QWidget* parent, const QColor& initial,
                                            CustomColors* custom = nullptr) = 0;
  // The font dialog, opened on `initial`; the chosen font, or nothing on
  // Cancel.
  virtual std::optional<QFont> FontDialog(QWidget* parent, const QFont& initial) = 0;
};

// What a message box of `type` answers when it goes without a choice (its
// window closed under it): Cancel, No for Yes/No, OK for OK alone.
int DismissedAnswer(UINT type);

// The service in use. The program starts with the Qt dialogs.
DialogService& Dialogs();
// Installs a service and returns the previous one (null restores the Qt one).
std::unique_ptr<DialogService> SetDialogService(std::unique_ptr<DialogService> service);

// Installs a service for a scope (tests) and restores the previous one after.
class ScopedDialogService {
 public:
  explicit ScopedDialogService(std::unique_ptr<DialogService> service)
      : previous_(SetDialogService(std::move(service))) {}
  ~ScopedDialogService() { SetDialogService(std::move(previous_)); }
  ScopedDialogService(const ScopedDialogService&) = delete;
  ScopedDialogService& operator=(const ScopedDialogService&) = delete;

 private:
  std::unique_ptr<DialogService> previous_;
};

// A message box with the program's name as caption.
int AfxMessageBox(const QString& text, UINT type = MB_OK);
// A message box with a text from the string table.
int AfxMessageBox(UINT string_id, UINT type = MB_OK);

// Sends the camera libraries' message boxes (platform::Report) to the service.
void InstallReportHook();

}  // namespace ui
