/*
 * Answers dialogs from queues filled beforehand and records each one in shown_, with no user
 * involved. A call opens a ModalLoop through Show, takes the front answer of its kind or falls
 * back to a default, asks the loop whether the owner ended it, and then stores the record. Print
 * and page setup share one queue, and while_shown_ serves all kinds, one step per dialog, so the
 * order in which dialogs appear matters there. AllAnswersUsed shows whether anything queued was
 * left over.
 */
#include "ui/framework/scripted_dialog_service.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>

namespace ui {
namespace {

int DefaultButton(UINT type) {
  // The mask drops the icon and default-button flags, so MB_YESNO with MB_DEFBUTTON2 still gives
  // IDYES.
  switch (type & MB_TYPEMASK) {
    case MB_ABORTRETRYIGNORE:
      return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO:
      return IDYES;
    case MB_RETRYCANCEL:
      return IDRETRY;
    default:
      return IDOK;
  }
}

// Walks the menu depth first and lists leaf items with their path, such as "Export > Picture".
// Disabled items are listed too, although TrackPopupMenu will not let them be picked.
void CollectTexts(const QMenu& menu, const QString& prefix, QStringList& items) {
  for (QAction* action : menu.actions()) {
    if (action->isSeparator() || !action->isVisible())
      continue;
    if (action->menu() != nullptr) {
      CollectTexts(*action->menu(), prefix + action->text() + QStringLiteral(" > "), items);
    } else {
      items << prefix + action->text();
    }
  }
}

}  // namespace

void ScriptedDialogService::AnswerModal(int code) {
  // A plain code is wrapped as a script that ignores the dialog, so both forms share one queue and
  // keep their order.
  modal_answers_.push_back([code](QDialog&) { return code; });
}

void ScriptedDialogService::AnswerFile(const QString& path, int filter_index) {
  file_answers_.push_back(FileDialogResult{path, filter_index});
}

// Records are added when a dialog ends, so a message box opened from within another one's script
// comes before the outer one here.
QStringList ScriptedDialogService::MessageTexts() const {
  QStringList texts;
  for (const auto& s : shown_) {
    if (s.kind == Kind::kMessageBox)
      texts << s.text;
  }
  return texts;
}

bool ScriptedDialogService::AllAnswersUsed() const {
  return message_answers_.empty() && modal_answers_.empty() && file_answers_.empty() &&
         folder_answers_.empty() && menu_answers_.empty() && print_answers_.empty() &&
         color_answers_.empty() && font_answers_.empty() && while_shown_.empty();
}

std::unique_ptr<ModalLoop> ScriptedDialogService::Show(QWidget* owner, std::function<void()> end) {
  // The loop has to exist before the step runs, because the step may be what makes the owner end
  // it. The caller keeps the returned loop until it has read EndedByOwner.
  auto loop = std::make_unique<ModalLoop>(owner, std::move(end));
  if (!while_shown_.empty()) {
    // Taken off the queue before it runs, so a step that opens another dialog leaves that dialog
    // the next step and not itself again.
    const std::function<void()> step = std::move(while_shown_.front());
    while_shown_.pop_front();
    step();
  }
  return loop;
}

int ScriptedDialogService::MessageBox(QWidget* parent, const QString& text, const QString& caption,
                                      UINT type) {
  const std::unique_ptr<ModalLoop> loop = Show(parent);
  // Built after Show, so an answer queued by the step that just ran is counted as well.
  Shown s{Kind::kMessageBox, text, caption, type, {}, !message_answers_.empty(), 0};
  if (s.answered) {
    // Removed before the call, so a script that shows a message box of its own uses the next
    // answer.
    const std::function<int()> script = std::move(message_answers_.front());
    message_answers_.pop_front();
    s.answer = script();
  } else {
    s.answer = DefaultButton(type);
  }
  // The owner's ending overrides the script: its answer has been used up, but the caller gets the
  // dismissed answer for this button set.
  if (loop->EndedByOwner()) {
    s.ended_by_owner = true;
    s.answer = DismissedAnswer(type);
  }
  shown_.push_back(s);
  return s.answer;
}

int ScriptedDialogService::DoModal(QDialog& dialog) {
  Shown s{Kind::kModal, dialog.windowTitle(), {}, 0, {}, !modal_answers_.empty(), IDCANCEL};
  // Shown as the real loop would show it, so the dialog's own start-up runs.
  dialog.setResult(QDialog::Rejected);
  dialog.show();
  // The callback lets the owner end the dialog with Rejected while the script is still to run or
  // running.
  const std::unique_ptr<ModalLoop> loop =
      Show(dialog.parentWidget(), [&dialog] { dialog.done(QDialog::Rejected); });
  int code = IDCANCEL;
  if (s.answered) {
    code = modal_answers_.front()(dialog);
    modal_answers_.pop_front();
  }
  if (loop->EndedByOwner()) {
    // The dialog has gone: nothing the script pressed after counts.
    s.ended_by_owner = true;
    code = IDCANCEL;
  } else if (code == IDOK) {
    // accept() runs the dialog's checks; a dialog that refuses stays open and
    // counts as cancelled here.
    dialog.accept();
    if (dialog.result() != QDialog::Accepted)
      code = IDCANCEL;
  } else if (code == IDCANCEL) {
    dialog.reject();
  } else {
    // Other codes close the dialog with that result directly and do not pass through accept() and
    // its checks.
    dialog.done(code);
  }
  // A dialog that refused accept() is still on screen at this point. The call also runs after an
  // ending by the owner, so the dialog object must outlive DoModal.
  dialog.hide();
  s.answer = code;
  shown_.push_back(s);
  return code;
}

std::optional<FileDialogResult> ScriptedDialogService::FileDialog(
    QWidget* parent, const FileDialogRequest& request) {
  // Stored first, so the request can be examined even when the dialog ends without a file.
  file_requests_.push_back(request);
  const std::unique_ptr<ModalLoop> loop = Show(parent);
  Shown s{Kind::kFile, request.title, {}, 0, {}, !file_answers_.empty(), 0};
  for (const auto& filter : request.filters)
    s.items << filter.first;
  std::optional<FileDialogResult> result;
  if (s.answered) {
    result = file_answers_.front();
    file_answers_.pop_front();
    // A negative index keeps the filter the request started with: an answer of -1 to a request
    // with index 2 returns 2.
    if (result && result->filter_index < 0)
      result->filter_index = request.filter_index;
  }
  s.ended_by_owner = loop->EndedByOwner();
  if (s.ended_by_owner)
    result.reset();
  s.answer = result ? IDOK : IDCANCEL;
  shown_.push_back(s);
  return result;
}

// The start folder is neither used nor recorded; only the title goes into the record.
std::optional<QString> ScriptedDialogService::FolderDialog(QWidget* parent, const QString& title,
                                                           const QString&) {
  const std::unique_ptr<ModalLoop> loop = Show(parent);
  Shown s{Kind::kFolder, title, {}, 0, {}, !folder_answers_.empty(), 0};
  std::optional<QString> result;
  if (s.answered) {
    result = folder_answers_.front();
    folder_answers_.pop_front();
  }
  s.ended_by_owner = loop->EndedByOwner();
  if (s.ended_by_owner)
    result.reset();
  s.answer = result ? IDOK : IDCANCEL;
  shown_.push_back(s);
  return result;
}

UINT ScriptedDialogService::TrackPopupMenu(QMenu& menu, QPoint) {
  // A menu without a parent widget takes the active window as its owner.
  const std::unique_ptr<ModalLoop> loop =
      Show(menu.parentWidget() != nullptr ? menu.parentWidget() : QApplication::activeWindow());
  Shown s{Kind::kPopupMenu, menu.title(), {}, 0, {}, !menu_answers_.empty(), 0};
  CollectTexts(menu, {}, s.items);
  UINT command = 0;
  if (s.answered) {
    command = menu_answers_.front();
    menu_answers_.pop_front();
    // Only an item that is there and enabled can be picked.
    bool found = false;
    // A std::function because the search calls itself for submenus. Items are matched by the
    // command id in their action data, not by text, so an action without that id cannot be picked;
    // a failed match returns 0, as if nothing was chosen.
    std::function<void(const QMenu&)> find = [&](const QMenu& m) {
      for (QAction* a : m.actions()) {
        if (a->menu() != nullptr) {
          find(*a->menu());
        } else if (!a->isSeparator() && a->isVisible() && a->isEnabled() &&
                   a->data().toUInt() == command) {
          found = true;
        }
      }
    };
    find(menu);
    if (!found)
      command = 0;
  }
  s.ended_by_owner = loop->EndedByOwner();
  if (s.ended_by_owner)
    command = 0;
  s.answer = static_cast<int>(command);
  shown_.push_back(s);
  return command;
}

// With no answer queued the dialog counts as cancelled, unlike a message box, which falls back to
// a button of its own. The printer is not passed in, so its settings stay as they were.
bool ScriptedDialogService::AnswerPrinting(Kind kind, QWidget* parent) {
  const std::unique_ptr<ModalLoop> loop = Show(parent);
  Shown s{kind, {}, {}, 0, {}, !print_answers_.empty(), IDCANCEL};
  bool ok = false;
  if (s.answered) {
    ok = print_answers_.front();
    print_answers_.pop_front();
  }
  s.ended_by_owner = loop->EndedByOwner();
  ok = ok && !s.ended_by_owner;
  s.answer = ok ? IDOK : IDCANCEL;
  shown_.push_back(s);
  return ok;
}

bool ScriptedDialogService::PrintDialog(QWidget* parent, QPrinter&) {
  return AnswerPrinting(Kind::kPrint, parent);
}

bool ScriptedDialogService::PageSetupDialog(QWidget* parent, QPrinter&) {
  return AnswerPrinting(Kind::kPageSetup, parent);
}

std::optional<QColor> ScriptedDialogService::ColorDialog(QWidget* parent, const QColor& initial,
                                                         CustomColors* custom) {
  const std::unique_ptr<ModalLoop> loop = Show(parent);
  Shown s{Kind::kColor, initial.name(), {}, 0, {}, !color_answers_.empty(), IDCANCEL};
  if (custom != nullptr) {
    for (COLORREF c : *custom)
      s.items << QColor(GetRValue(c), GetGValue(c), GetBValue(c)).name();
  }
  std::optional<QColor> result;
  if (s.answered) {
    const ColorAnswer answer = color_answers_.front();
    color_answers_.pop_front();
    result = answer.colour;
    // Written before the owner is checked, so the custom colours change even when the result is
    // then dropped.
    if (custom != nullptr && answer.custom)
      *custom = *answer.custom;
  }
  s.ended_by_owner = loop->EndedByOwner();
  if (s.ended_by_owner)
    result.reset();
  s.answer = result ? IDOK : IDCANCEL;
  shown_.push_back(s);
  return result;
}

std::optional<QFont> ScriptedDialogService::FontDialog(QWidget* parent, const QFont& initial) {
  const std::unique_ptr<ModalLoop> loop = Show(parent);
  // The record's text is the font the dialog opened with; the chosen one goes only to the caller.
  Shown s{Kind::kFont, initial.toString(), {}, 0, {}, !font_answers_.empty(), IDCANCEL};
  std::optional<QFont> result;
  if (s.answered) {
    result = font_answers_.front();
    font_answers_.pop_front();
  }
  s.ended_by_owner = loop->EndedByOwner();
  if (s.ended_by_owner)
    result.reset();
  s.answer = result ? IDOK : IDCANCEL;
  shown_.push_back(s);
  return result;
}

}  // namespace ui
