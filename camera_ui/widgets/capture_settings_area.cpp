/*
 * Opens one modeless settings dialog for three commands and frees it when its closed message
 * arrives. The dialog works directly on the host's settings record, and the host's busy state is
 * held from opening to closing, which keeps other captures from starting meanwhile.
 */
#include "camera_ui/widgets/capture_settings_area.h"

#include "camera_ui/core/camera_messages.h"
#include "camera_ui/widgets/capture_host.h"
#include "ui/framework/command_target.h"
#include "ui/framework/frame_window.h"
#include "ui/framework/view.h"

namespace camera_ui {

// The options are made once here to learn whether there is a resolution page, and again for each
// dialog. They are called through the member, because the parameter has already been moved from.
CaptureSettingsArea::CaptureSettingsArea(CaptureHost& host,
                                         std::function<CSaveConfigDlg::Options()> options)
    : host_(host),
      options_(std::move(options)),
      has_resolution_page_(!options_().no_resolution_page) {}

CaptureSettingsArea::~CaptureSettingsArea() {
  // The dialog works on the window's record: it goes first.
  delete dialog_.data();
}

bool CaptureSettingsArea::OnCmdMsg(UINT id, ui::CommandUpdate* update) {
  int page = 0;
  switch (id) {
    case ID_SNAP_CONFIG:
      page = 0;
      break;
    case ID_VIDEO_CONFIG:
      page = 1;
      break;
    case ID_RESOLUTION_CONFIG:
      if (!has_resolution_page_)
        return false;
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

std::optional<LRESULT> CaptureSettingsArea::OnMessage(const platform::Message& message) {
  if (message.msg != WM_SAVE_CONFIG_DLG_CLOSED)
    return std::nullopt;
  return OnCaptureSettingsClosed();
}

void CaptureSettingsArea::OnCaptureSettings(int page) {
  // Tested before the busy state, which the open dialog itself holds. Raising it does not switch
  // to the page asked for.
  if (dialog_ != nullptr) {
    dialog_->raise();
    dialog_->activateWindow();
    return;
  }
  if (host_.BusyState() != kIdle)
    return;
  host_.SetBusyState(kBusyCaptureSettings);
  ui::FrameWindow& window = host_.CaptureWindow();
  auto* dialog = new CSaveConfigDlg(&window, window.GetSafeHwnd(), options_());
  dialog_ = dialog;
  dialog->show();
  dialog->ShowPage(&host_.Param(), page);
  dialog->CopySettings(TRUE);
  StateChanged();
}

LRESULT CaptureSettingsArea::OnCaptureSettingsClosed() {
  if (CSaveConfigDlg* dialog = dialog_.data()) {
    // Cleared at once, so a command that comes before the delayed deletion opens a new dialog and
    // does not raise the dying one.
    dialog_ = nullptr;
    // Later: the message may come from inside the dialog's own handlers.
    dialog->hide();
    dialog->deleteLater();
  }
  // However the dialog ended, its busy state ends with it.
  if (host_.BusyState() == kBusyCaptureSettings)
    host_.SetBusyState(kIdle);
  StateChanged();
  return 0;
}

void CaptureSettingsArea::StateChanged() {
  host_.UpdateToolbarPrompts();
  host_.CaptureWindow().RequestCommandUpdate();
}

}  // namespace camera_ui
