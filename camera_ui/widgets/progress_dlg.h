// The camera windows' progress dialog (template 180): a gradient progress
// bar (control 1229) with a text such as "Complete : 42%", and "Cancel"
// (1093), which the owner may allow. It is modeless, made over the camera
// frame while a snapshot waits out its exposure; the owner asks whether it
// was cancelled and destroys it. Escape and the close box act as "Cancel".
#pragma once

#include <QString>

#include "camera_ui/widgets/camera_dialog_base.h"

class QPushButton;
class QTimer;

namespace ui {
class CRichProgressCtrl;
}

class CProgressDlg : public camera_ui::CameraDialogBase {
 public:
  static constexpr int kTemplate = 180;
  static constexpr int kProgressId = 1229;
  static constexpr int kCancelId = 1093;

  explicit CProgressDlg(QWidget* parent);

  // Makes the dialog's controls and shows it, centred on its parent.
  void Create();

  // The bar's text; "Complete" gets ": %d%%" (the percentage) added.
  void SetText(const QString& text);
  // An upper bound of 0 or less becomes 1.
  void SetRange(int lower, int upper);
  // Moves the bar and repaints it at once; a busy bar shows the per-cent again.
  void SetPos(int pos);
  // While no per-cent is known (a capture through the driver takes its own
  // time), the bar runs as a snake with "Wait a moment!" instead of a
  // "Complete : 0%" that never moves.
  void SetBusy();
  bool IsBusy() const { return busy_; }
  void SetCancelAllowed(bool allowed) { cancel_allowed_ = allowed; }
  bool IsCancelled() const { return cancelled_; }

  const QString& Text() const { return text_; }
  int Lower() const { return lower_; }
  int Upper() const { return upper_; }
  ui::CRichProgressCtrl* Progress() const { return progress_; }
  QPushButton* CancelButton() const { return cancel_; }

 protected:
  void OnCancel() override;

 private:
  void OnInitDialog();

  QString text_ = QStringLiteral("Complete : %d%%");
  int lower_ = 0;
  int upper_ = 100;
  bool cancelled_ = false;
  bool cancel_allowed_ = false;
  bool busy_ = false;
  QTimer* busy_steps_ = nullptr;
  ui::CRichProgressCtrl* progress_ = nullptr;
  QPushButton* cancel_ = nullptr;
};
