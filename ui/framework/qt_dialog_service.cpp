/*
 * Shows Qt's dialogs, message boxes and menus modally and translates between Windows-style flags
 * and ids and Qt's own values. Every call follows the same path: build the dialog from the
 * request, register a ModalLoop for the owner window, run exec(), then turn the outcome into a
 * result. If the owner closes meanwhile, EndModalLoopsOf ends the dialog through the callback
 * given to the loop, and EndedByOwner() then overrides whatever the user chose. Because the loop
 * is registered, DeleteAfterModalLoops can also hold back deletion of the owner until exec() has
 * returned.
 */
#include "ui/framework/qt_dialog_service.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

#include "ui/framework/modal_loop.h"

namespace ui {
namespace {

struct ButtonSet {
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton default_button;
};

// Only the button bits count here, so MB_YESNO | MB_ICONQUESTION is treated as MB_YESNO. The
// default is the set's affirmative or first button; type bits that ask for another default are not
// read.
ButtonSet ButtonsFor(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok};
    case MB_ABORTRETRYIGNORE:
      return {QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::Abort};
    case MB_YESNOCANCEL:
      return {QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes};
    case MB_YESNO:
      return {QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes};
    case MB_RETRYCANCEL:
      return {QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry};
    // Plain MB_OK comes here, as does any type without a case above.
    default:
      return {QMessageBox::Ok, QMessageBox::Ok};
  }
}

int AnswerOf(int button) {
  switch (button) {
    case QMessageBox::Ok:
      return IDOK;
    case QMessageBox::Abort:
      return IDABORT;
    case QMessageBox::Retry:
      return IDRETRY;
    case QMessageBox::Ignore:
      return IDIGNORE;
    case QMessageBox::Yes:
      return IDYES;
    case QMessageBox::No:
      return IDNO;
    // Besides Cancel this takes values that name no button, such as the 0 that
    // done(QDialog::Rejected) leaves.
    default:
      return IDCANCEL;
  }
}

// Runs a dialog's loop, registered for its owner; false when it was not
// accepted or its owner's window closed meanwhile.
bool Accepted(QDialog& dialog, QWidget* owner) {
  // The callback refers to the dialog, so the loop must not outlive it. It is registered before
  // exec(), since the owner may close at any time while that runs.
  ModalLoop loop(owner, [&dialog] { dialog.done(QDialog::Rejected); });
  const int result = dialog.exec();
  // The owner is checked even after an accepted result, because the window the answer was meant
  // for has closed.
  return result == QDialog::Accepted && !loop.EndedByOwner();
}

// A filter as the file dialog lists it: "name (patterns)". A name that ends
// with its patterns already ("AVI Files (*.avi)") is taken as it stands
// rather than shown with them twice.
QString NameFilter(const std::pair<QString, QString>& filter) {
  QString patterns = filter.second;
  // Windows separates patterns with semicolons, Qt with spaces: the pair "Video" and "*.avi;*.mp4"
  // becomes "Video (*.avi *.mp4)".
  patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
  const QString suffix = QStringLiteral("(%1)").arg(patterns);
  if (filter.first.trimmed().endsWith(suffix))
    return filter.first.trimmed();
  return QStringLiteral("%1 %2").arg(filter.first, suffix);
}

}  // namespace

int QtDialogService::MessageBox(QWidget* parent, const QString& text, const QString& caption,
                                UINT type) {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
      icon = QMessageBox::Critical;
      break;
    case MB_ICONQUESTION:
      icon = QMessageBox::Question;
      break;
    case MB_ICONEXCLAMATION:
      icon = QMessageBox::Warning;
      break;
    case MB_ICONINFORMATION:
      icon = QMessageBox::Information;
      break;
    default:
      break;
  }
  const ButtonSet set = ButtonsFor(type);
  QMessageBox box(icon, caption, text, set.buttons, parent);
  box.setDefaultButton(set.default_button);
  if (type & MB_FIXEDFONT) {
    // This is the object name Qt gives the label with the message text. If no such label is found,
    // the box keeps its normal font.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
      label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  }
  ModalLoop loop(parent, [&box] { box.done(QDialog::Rejected); });
  const int button = box.exec();
  // When the owner closed, no button was really chosen, so the answer is derived from the box type
  // instead of from the value exec() returned.
  return loop.EndedByOwner() ? DismissedAnswer(type) : AnswerOf(button);
}

int QtDialogService::DoModal(QDialog& dialog) {
  ModalLoop loop(dialog.parentWidget(), [&dialog] { dialog.done(QDialog::Rejected); });
  const int result = dialog.exec();
  // Rejected is 0 in Qt and is translated to IDCANCEL. Other codes pass through unchanged, so a
  // dialog can end with a result of its own.
  return result == QDialog::Rejected || loop.EndedByOwner() ? IDCANCEL : result;
}

std::optional<FileDialogResult> QtDialogService::FileDialog(QWidget* parent,
                                                            const FileDialogRequest& request) {
  QFileDialog dialog(parent, request.title, request.file_name);
  dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  // Only opening with file_must_exist limits the choice to existing files; in the other cases the
  // user may type a new name.
  dialog.setFileMode(request.open && request.file_must_exist ? QFileDialog::ExistingFile
                                                             : QFileDialog::AnyFile);
  if (!request.overwrite_prompt)
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
  QStringList filters;
  for (const auto& filter : request.filters)
    filters << NameFilter(filter);
  dialog.setNameFilters(filters);
  // The index counts from 0. One out of range is ignored, and the dialog keeps its own initial
  // filter.
  if (request.filter_index >= 0 && request.filter_index < filters.size()) {
    dialog.selectNameFilter(filters.at(request.filter_index));
  }
  dialog.setDefaultSuffix(request.default_suffix);
  if (!Accepted(dialog, parent) || dialog.selectedFiles().isEmpty())
    return std::nullopt;
  // The filter is found again by its text, which is why the list built above is kept. The index is
  // -1 if the selected filter is not in it.
  return FileDialogResult{dialog.selectedFiles().constFirst(),
                          static_cast<int>(filters.indexOf(dialog.selectedNameFilter()))};
}

std::optional<QString> QtDialogService::FolderDialog(QWidget* parent, const QString& title,
                                                     const QString& start) {
  QFileDialog dialog(parent, title, start);
  // Directory mode makes the selection a folder; ShowDirsOnly also hides the files from the list.
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (!Accepted(dialog, parent) || dialog.selectedFiles().isEmpty())
    return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

UINT QtDialogService::TrackPopupMenu(QMenu& menu, QPoint screen_pos) {
  // A menu is shown for the window it belongs to, or else the one in front.
  QWidget* owner =
      menu.parentWidget() != nullptr ? menu.parentWidget() : QApplication::activeWindow();
  ModalLoop loop(owner, [&menu] { menu.close(); });
  QAction* chosen = menu.exec(screen_pos);
  // 0 means that nothing was chosen. An action whose data holds no number gives 0 as well, so
  // command ids in these menus must not be 0.
  return chosen != nullptr && !loop.EndedByOwner() ? chosen->data().toUInt() : 0;
}

// The dialog works on the caller's printer, so accepted settings come back through that reference;
// the result tells only whether to go on.
bool QtDialogService::PrintDialog(QWidget* parent, QPrinter& printer) {
  QPrintDialog dialog(&printer, parent);
  return Accepted(dialog, parent);
}

bool QtDialogService::PageSetupDialog(QWidget* parent, QPrinter& printer) {
  QPageSetupDialog dialog(&printer, parent);
  return Accepted(dialog, parent);
}

std::optional<QColor> QtDialogService::ColorDialog(QWidget* parent, const QColor& initial,
                                                   CustomColors* custom) {
  // Qt keeps one set of custom colours for all its colour dialogs: the
  // caller's set is put in for this dialog and read back after it.
  if (custom != nullptr) {
    for (int i = 0; i < static_cast<int>(custom->size()); ++i) {
      const COLORREF c = (*custom)[static_cast<std::size_t>(i)];
      // A COLORREF holds red in its lowest byte: 0x000080FF is red 255, green 128, blue 0.
      QColorDialog::setCustomColor(i, QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
    }
  }
  QColorDialog dialog(initial, parent);
  // An invalid colour stands for a dismissed dialog. Returning at once would skip the read-back
  // below.
  const QColor chosen = Accepted(dialog, parent) ? dialog.selectedColor() : QColor();
  // Custom colours are read back even after Cancel, since the user may have changed them before
  // dismissing the dialog.
  if (custom != nullptr) {
    for (int i = 0; i < static_cast<int>(custom->size()); ++i) {
      const QColor c = QColorDialog::customColor(i);
      (*custom)[static_cast<std::size_t>(i)] = RGB(
          static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
    }
  }
  if (!chosen.isValid())
    return std::nullopt;
  return chosen;
}

std::optional<QFont> QtDialogService::FontDialog(QWidget* parent, const QFont& initial) {
  QFontDialog dialog(initial, parent);
  if (!Accepted(dialog, parent))
    return std::nullopt;
  return dialog.selectedFont();
}

}  // namespace ui
