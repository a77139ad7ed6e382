// The capture settings of a camera window as one of its areas: the three
// "Config..." commands 32999, 33001 and 33002 open the settings of snapshots,
// videos and the resolution on their page (busy state 8), or raise the open
// dialog; a window whose dialog has no resolution page leaves 33002 alone.
// The dialog's closed message frees it and ends its busy state. Both camera
// windows host it (CaptureHost); the dialog's options are the window's.
#pragma once

#include <QPointer>
#include <functional>

#include "camera_ui/widgets/camera_frame_extension.h"
#include "camera_ui/widgets/save_config_dlg.h"

namespace camera_ui {

class CaptureHost;

class CaptureSettingsArea final : public CameraFrameExtension {
 public:
  static constexpr UINT ID_SNAP_CONFIG = 32999;
  static constexpr UINT ID_VIDEO_CONFIG = 33001;
  static constexpr UINT ID_RESOLUTION_CONFIG = 33002;

  // The host outlives the area; `options` makes the dialog's options.
  CaptureSettingsArea(CaptureHost& host, std::function<CSaveConfigDlg::Options()> options);
  ~CaptureSettingsArea() override;

  bool OnCmdMsg(UINT id, ui::CommandUpdate* update) override;
  std::optional<LRESULT> OnMessage(const platform::Message& message) override;

  // The capture settings on page 0, 1 or 2.
  void OnCaptureSettings(int page);
  // The open dialog, or null.
  CSaveConfigDlg* CaptureSettingsDialog() const { return dialog_.data(); }

 private:
  LRESULT OnCaptureSettingsClosed();
  void StateChanged();

  CaptureHost& host_;
  std::function<CSaveConfigDlg::Options()> options_;
  bool has_resolution_page_;
  QPointer<CSaveConfigDlg> dialog_;
};

}  // namespace camera_ui
