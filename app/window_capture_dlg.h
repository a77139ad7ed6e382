// The "Capture" dialog of the main frame's window capture: lists "Desktop"
// and the desktop's top-level windows by title, top of the stacking order
// first, with "Desktop" chosen, and gives the window the user picks with its
// title. It stays on top of other windows while it is open.
#pragma once

#include <QDialog>
#include <QString>
#include <memory>

#include "app/desktop_windows.h"
#include "app/program_windows.h"
#include "platform/wintypes.h"

class QListWidget;

namespace ui {
class CHoverIconButton;
}

class CWindowCaptureDlg : public QDialog {
 public:
  static constexpr UINT IDD = 138;
  static constexpr int kWindowListId = 1001;

  // Lists the desktop's windows as they are now.
  CWindowCaptureDlg(DesktopWindows& desktop, QWidget* parent);

  // The results of OK: the chosen entry's window (the desktop window for
  // "Desktop") and its text. Unset after Cancel.
  quintptr ChosenWindow() const { return chosen_window_; }
  const QString& ChosenTitle() const { return chosen_title_; }

  QListWidget& WindowList() const { return *window_list_; }

  // Takes the selected entry and closes with OK.
  void accept() override;

 private:
  void OnInitDialog(DesktopWindows& desktop);

  QString chosen_title_;
  quintptr chosen_window_ = 0;
  ui::CHoverIconButton* ok_button_;
  ui::CHoverIconButton* cancel_button_;
  QListWidget* window_list_;
};

// Fills the program's window capture from a desktop: the "Capture" dialog for
// choosing, and the desktop for placing and raising the chosen window.
void InstallWindowCapture(ProgramWindows& windows, std::shared_ptr<DesktopWindows> desktop);
