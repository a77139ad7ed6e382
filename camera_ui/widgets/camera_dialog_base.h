// The base of the camera frame's modeless dialogs and pop-ups: Escape runs the
// dialog's Cancel handler, Enter does nothing (the camera pages edit values
// in place and never end on Enter), and however the dialog ends (OK, Cancel,
// Escape, the close box) the frame gets the dialog's closed message, once, so
// it can free the dialog and leave its busy state. The dialogs paint on the
// camera windows' light blue.
#pragma once

#include <QDialog>

class QPushButton;
class QTabWidget;

#include "platform/messages.h"

namespace camera_ui {

class CameraDialogBase : public QDialog {
 public:
  // closed_message is posted to the frame when the dialog ends.
  CameraDialogBase(QWidget* parent, HWND frame, UINT closed_message);

  bool ClosedMessageSent() const { return closed_sent_; }

  void done(int result) override;

 protected:
  // Escape and the close box. The default rejects the dialog.
  virtual void OnCancel();

  // The tabbed dialogs' layout: the pages above, OK and Cancel centred below.
  void LayOutTabs(QTabWidget* tabs, QPushButton* ok, QPushButton* cancel);

  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void SendClosed();

  HWND frame_;
  UINT closed_message_;
  bool closed_sent_ = false;
};

}  // namespace camera_ui
