/*
 * Opens, tracks and frees the frame's single property dialog. The command claims the busy state
 * and creates the dialog on the frame's own CameraParam record, and the closed message undoes
 * both. In between, OnParamsChanged hands the refreshed record to the open dialog. The pointer is
 * a QPointer, so it becomes null by itself if the dialog is destroyed elsewhere.
 */
#include "camera_ui/widgets/camera_dialogs_area.h"

#include "camera_ui/core/camera_calls.h"
#include "camera_ui/core/camera_messages.h"
#include "camera_ui/widgets/camera_frame.h"
#include "camera_ui/widgets/camera_property_dlg.h"
#include "ui/framework/command_map.h"

namespace camera_ui {

CameraDialogsArea::CameraDialogsArea(CCameraFrame& frame) : frame_(frame) {}

CameraDialogsArea::~CameraDialogsArea() {
  // The dialog works on the frame's record: it goes first.
  delete property_.data();
}

CCameraPropertyDlg* CameraDialogsArea::PropertyDialog() const {
  return property_.data();
}

bool CameraDialogsArea::OnCmdMsg(UINT id, ui::CommandUpdate* update) {
  if (id != CCameraFrame::ID_CAMERA_PROPERTY)
    return false;
  // A null update means the command itself is to run. A probe is answered true without opening
  // anything, and a real update is answered false.
  if (update == nullptr)
    OnCameraProperty();
  // The frame's update handler enables and checks the button.
  return update == nullptr || update->IsProbe();
}

std::optional<LRESULT> CameraDialogsArea::OnMessage(const platform::Message& message) {
  if (message.msg != WM_PROPERTY_DLG_CLOSED)
    return std::nullopt;
  return OnPropertyDialogClosed();
}

void CameraDialogsArea::OnParamsChanged() {
  if (property_ != nullptr)
    property_->SetParam(&frame_.Param());
}

void CameraDialogsArea::OnCameraProperty() {
  if (property_ != nullptr) {
    property_->raise();
    property_->activateWindow();
    return;
  }
  // Tested after the open dialog is raised, because that dialog holds the busy state itself.
  if (frame_.BusyState() != kIdle)
    return;
  frame_.SetBusyState(kBusyPropertyDialog);
  CameraParam& record = frame_.Param();
  auto* dialog = new CCameraPropertyDlg(&frame_, frame_.GetSafeHwnd(), record, frame_.Calls());
  property_ = dialog;
  frame_.SetPropertyDialog(dialog);
  dialog->SetParam(&record);
  dialog->CopyParam(TRUE);
  dialog->show();
  frame_.RequestCommandUpdate();
}

LRESULT CameraDialogsArea::OnPropertyDialogClosed() {
  CCameraPropertyDlg* dialog = property_.data();
  // The message can arrive with no dialog open, since the frame also sends it while closing; then
  // nothing changes.
  if (dialog == nullptr)
    return 0;
  // Cleared before the dialog is freed, so a repeated message finds null and the command can open
  // a new dialog at once.
  property_ = nullptr;
  frame_.SetPropertyDialog(nullptr);
  // Later: the message may come from inside the dialog's own handlers.
  dialog->hide();
  dialog->deleteLater();
  // Only the dialog's busy state ends here.
  if (frame_.BusyState() == kBusyPropertyDialog)
    frame_.SetBusyState(kIdle);
  frame_.RequestCommandUpdate();
  return 0;
}

std::unique_ptr<CameraFrameExtension> MakeCameraDialogsArea(CCameraFrame& frame) {
  return std::make_unique<CameraDialogsArea>(frame);
}

}  // namespace camera_ui
