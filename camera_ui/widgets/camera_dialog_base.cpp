/*
 * Brings every ending of a modeless camera dialog to one place, done(), which posts the closed
 * message to the frame. Escape and the close box reach it through OnCancel, accept and reject
 * through QDialog. The flag closed_sent_ keeps a second ending from posting again, so one dialog
 * object reports one closing only.
 */
#include "camera_ui/widgets/camera_dialog_base.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace camera_ui {
namespace {

const QColor kDialogBrush(216, 231, 252);

}  // namespace

CameraDialogBase::CameraDialogBase(QWidget* parent, HWND frame, UINT closed_message)
    : QDialog(parent), frame_(frame), closed_message_(closed_message) {
  setModal(false);
  QPalette light = palette();
  light.setColor(QPalette::Window, kDialogBrush);
  setPalette(light);
  setAutoFillBackground(true);
}

void CameraDialogBase::OnCancel() {
  reject();
}

// QDialog finishes first, so the dialog is hidden and its result set before the message is posted.
void CameraDialogBase::done(int result) {
  QDialog::done(result);
  SendClosed();
}

void CameraDialogBase::SendClosed() {
  if (closed_sent_)
    return;
  closed_sent_ = true;
  // Posted: the frame frees the dialog, which must not happen inside its own
  // handler.
  PostMessage(frame_, closed_message_, 0, 0);
}

void CameraDialogBase::LayOutTabs(QTabWidget* tabs, QPushButton* ok, QPushButton* cancel) {
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs);
  layout->addLayout(buttons);
}

void CameraDialogBase::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      OnCancel();
      event->accept();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      event->accept();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void CameraDialogBase::closeEvent(QCloseEvent* event) {
  // Ignored so that Qt does not close the window itself; a derived OnCancel decides whether the
  // dialog ends.
  event->ignore();
  OnCancel();
}

}  // namespace camera_ui
