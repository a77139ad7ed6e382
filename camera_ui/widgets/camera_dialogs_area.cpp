#include "camera_ui/widgets/camera_dialogs_area.h"

#include "camera_ui/core/camera_calls.h"
#include "camera_ui/core/camera_messages.h"
#include "camera_ui/widgets/camera_frame.h"
#include "camera_ui/widgets/camera_property_dlg.h"
#include "camera_ui/widgets/save_config_dlg.h"
#include "ui/framework/command_map.h"

namespace camera_ui {

CameraDialogsArea::CameraDialogsArea(CCameraFrame& frame) : frame_(frame) {}

CameraDialogsArea::~CameraDialogsArea() {
  // The dialogs work on the frame's record: they go first.
  delete property_.data();
  delete capture_settings_.data();
}

CCameraPropertyDlg* CameraDialogsArea::PropertyDialog() const {
  return property_.data();
}

CSaveConfigDlg* CameraDialogsArea::CaptureSettingsDialog() const {
  return capture_settings_.data();
}

bool CameraDialogsArea::OnCmdMsg(UINT id, ui::CommandUpdate* update) {
  int page = 0;
  switch (id) {
    case CCameraFrame::ID_CAMERA_PROPERTY:
      if (update == nullptr)
        OnCameraProperty();
      // The frame's update handler enables and checks the button.
      return update == nullptr || update->IsProbe();
    case ID_SNAP_CONFIG:
      page = 0;
      break;
    case ID_VIDEO_CONFIG:
      page = 1;
      break;
    case ID_RESOLUTION_CONFIG:
      page = 2;
      break;
    default:
      return false;
  }
  // The "Config..." items are always there; busy, they do nothing.
  if (update == nullptr)
    OnCaptureSettings(page);
  else if (!update->IsProbe())
    update->Enable(true);
  return true;
}

std::optional<LRESULT> CameraDialogsArea::OnMessage(const platform::Message& message) {
  switch (message.msg) {
    case WM_PROPERTY_DLG_CLOSED:
      return OnPropertyDialogClosed();
    case WM_SAVE_CONFIG_DLG_CLOSED:
      return OnCaptureSettingsClosed();
    default:
      return std::nullopt;
  }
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
  if (dialog == nullptr)
    return 0;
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

// ---- capture settings

void CameraDialogsArea::OnCaptureSettings(int page) {
  if (capture_settings_ != nullptr) {
    capture_settings_->raise();
    capture_settings_->activateWindow();
    return;
  }
  if (frame_.BusyState() != kIdle)
    return;
  frame_.SetBusyState(kBusyCaptureSettings);
  CameraCalls& calls = frame_.Calls();
  CSaveConfigDlg::Options options;
  options.fill_resolution_list = [&calls](HWND list) { return calls.Registerpixel(list); };
  auto* dialog = new CSaveConfigDlg(&frame_, frame_.GetSafeHwnd(), std::move(options));
  capture_settings_ = dialog;
  dialog->show();
  dialog->ShowPage(&frame_.Param(), page);
  dialog->CopySettings(TRUE);
  frame_.UpdateToolbarPrompts();
}

LRESULT CameraDialogsArea::OnCaptureSettingsClosed() {
  CSaveConfigDlg* dialog = capture_settings_.data();
  if (dialog == nullptr)
    return 0;
  capture_settings_ = nullptr;
  dialog->hide();
  dialog->deleteLater();
  if (frame_.BusyState() == kBusyCaptureSettings)
    frame_.SetBusyState(kIdle);
  frame_.UpdateToolbarPrompts();
  return 0;
}

std::unique_ptr<CameraFrameExtension> MakeCameraDialogsArea(CCameraFrame& frame) {
  return std::make_unique<CameraDialogsArea>(frame);
}

}  // namespace camera_ui
