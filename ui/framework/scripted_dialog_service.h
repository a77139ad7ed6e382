// A dialog service for tests: answers come from a script queued beforehand,
// and every box, dialog and menu shown is recorded. A request with no queued
// answer gets the default button of a message box, Cancel from a dialog or a
// file dialog, and no choice from a pop-up menu, and is marked unanswered.
// Each request is a modal loop as the real one is (modal_loop.h): a step
// queued with WhileNextShown runs while it is shown, and when its owner's
// window closes meanwhile the queued answer is dropped for what the real
// dialog would answer then.
#pragma once

#include <deque>
#include <functional>
#include <memory>

#include "ui/framework/dialog_service.h"
#include "ui/framework/modal_loop.h"

namespace ui {

class ScriptedDialogService : public DialogService {
 public:
  enum class Kind {
    kMessageBox,
    kModal,
    kFile,
    kFolder,
    kPopupMenu,
    kPrint,
    kPageSetup,
    kColor,
    kFont
  };

  struct Shown {
    Kind kind;
    QString text;       // message text, dialog or file dialog title, menu title; the colour a
                        // colour dialog opened on (#rrggbb); a font dialog's font
                        // (QFont::toString)
    QString caption;    // message box caption
    UINT type = 0;      // message box type
    QStringList items;  // pop-up menu item texts; file dialog filters; a colour dialog's
                        // custom colours (#rrggbb, none without them)
    bool answered = true;
    int answer = 0;               // the button, dialog code or command id given back
    bool ended_by_owner = false;  // its window closed while it was shown
  };

  // A scripted dialog step: may fill in the dialog's fields, returns IDOK to
  // accept it (through accept(), so its checks run), IDCANCEL to reject it, or
  // another end code.
  using DialogScript = std::function<int(QDialog&)>;

  void AnswerMessageBox(int button) {
    message_answers_.push_back([button] { return button; });
  }
  // The button comes from a step that runs while the box is up, to look at
  // what the user sees behind it.
  void AnswerMessageBox(std::function<int()> script) {
    message_answers_.push_back(std::move(script));
  }
  void AnswerModal(int code);
  void AnswerModal(DialogScript script) { modal_answers_.push_back(std::move(script)); }
  void AnswerFile(const QString& path, int filter_index = -1);
  void CancelFile() { file_answers_.push_back(std::nullopt); }
  void AnswerFolder(std::optional<QString> folder) { folder_answers_.push_back(std::move(folder)); }
  void AnswerPopupMenu(UINT command) { menu_answers_.push_back(command); }
  // OK or Cancel for the next print or print-setup dialog.
  void AnswerPrint(bool ok) { print_answers_.push_back(ok); }
  // The colour chosen in the next colour dialog (nothing answers Cancel), and
  // the custom colours the user leaves there (unchanged when not given).
  void AnswerColor(std::optional<QColor> colour, std::optional<CustomColors> custom = {}) {
    color_answers_.push_back({colour, custom});
  }
  // The font chosen in the next font dialog; nothing answers Cancel.
  void AnswerFont(std::optional<QFont> font) { font_answers_.push_back(std::move(font)); }
  // Runs while the next request of any kind is shown, before its answer is
  // taken (a modal dialog's script runs after it): what happens meanwhile.
  void WhileNextShown(std::function<void()> step) { while_shown_.push_back(std::move(step)); }

  const std::vector<Shown>& shown() const { return shown_; }
  // The texts of the message boxes shown, in order.
  QStringList MessageTexts() const;
  // The file dialog requests seen, in order.
  const std::vector<FileDialogRequest>& file_requests() const { return file_requests_; }
  bool AllAnswersUsed() const;

  int MessageBox(QWidget* parent, const QString& text, const QString& caption, UINT type) override;
  int DoModal(QDialog& dialog) override;
  std::optional<FileDialogResult> FileDialog(QWidget* parent,
                                             const FileDialogRequest& request) override;
  std::optional<QString> FolderDialog(QWidget* parent, const QString& title,
                                      const QString& start) override;
  UINT TrackPopupMenu(QMenu& menu, QPoint screen_pos) override;
  bool PrintDialog(QWidget* parent, QPrinter& printer) override;
  bool PageSetupDialog(QWidget* parent, QPrinter& printer) override;
  std::optional<QColor> ColorDialog(QWidget* parent, const QColor& initial,
                                    CustomColors* custom) override;
  std::optional<QFont> FontDialog(QWidget* parent, const QFont& initial) override;

 private:
  struct ColorAnswer {
    std::optional<QColor> colour;
    std::optional<CustomColors> custom;
  };

  bool AnswerPrinting(Kind kind, QWidget* parent);
  // Registers the request as a modal loop shown for `owner` and runs the
  // step queued for it; the loop says afterwards whether the owner closed.
  std::unique_ptr<ModalLoop> Show(QWidget* owner, std::function<void()> end = {});

  std::deque<std::function<int()>> message_answers_;
  std::deque<DialogScript> modal_answers_;
  std::deque<std::optional<FileDialogResult>> file_answers_;
  std::deque<std::optional<QString>> folder_answers_;
  std::deque<UINT> menu_answers_;
  std::deque<bool> print_answers_;
  std::deque<ColorAnswer> color_answers_;
  std::deque<std::optional<QFont>> font_answers_;
  std::deque<std::function<void()>> while_shown_;
  std::vector<Shown> shown_;
  std::vector<FileDialogRequest> file_requests_;
};

// Puts a fresh ScriptedDialogService in place for its own lifetime (the one
// before comes back after it), for a test to script and inspect through it.
class ScopedScriptedDialogs {
 public:
  ScopedScriptedDialogs() : ScopedScriptedDialogs(std::make_unique<ScriptedDialogService>()) {}

  ScriptedDialogService* get() const { return service_; }
  ScriptedDialogService* operator->() const { return service_; }

 private:
  explicit ScopedScriptedDialogs(std::unique_ptr<ScriptedDialogService> service)
      : service_(service.get()), scope_(std::move(service)) {}

  ScriptedDialogService* service_;
  ScopedDialogService scope_;
};

}  // namespace ui
