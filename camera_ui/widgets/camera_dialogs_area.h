// The camera frame's settings dialogs as one of its areas: command 32930
// opens the property dialog (busy state 7), or raises the open one; the
// three "Config..." commands 32999, 33001 and 33002 open the capture
// settings on their page (busy state 8), or raise the open one. A dialog's
// closed message frees it and ends its busy state. The frame's refreshes of
// the record reach the open property dialog's pages.
#pragma once

#include <QPointer>
#include <memory>

#include "camera_ui/widgets/camera_frame_extension.h"

namespace camera_ui {

class CCameraPropertyDlg;
class CSaveConfigDlg;

class CameraDialogsArea : public CameraFrameExtension {
 public:
  explicit CameraDialogsArea(CCameraFrame& frame);
  ~CameraDialogsArea() override;

  bool OnCmdMsg(UINT id, ui::CommandUpdate* update) override;
  std::optional<LRESULT> OnMessage(const platform::Message& message) override;
  void OnParamsChanged() override;

  static constexpr UINT ID_SNAP_CONFIG = 32999;
  static constexpr UINT ID_VIDEO_CONFIG = 33001;
  static constexpr UINT ID_RESOLUTION_CONFIG = 33002;

  // Command 32930.
  void OnCameraProperty();
  // Commands 32999, 33001, 33002: the capture settings on page 0, 1 or 2.
  void OnCaptureSettings(int page);
  // The open dialogs, or null.
  CCameraPropertyDlg* PropertyDialog() const;
  CSaveConfigDlg* CaptureSettingsDialog() const;

 private:
  LRESULT OnPropertyDialogClosed();
  LRESULT OnCaptureSettingsClosed();

  CCameraFrame& frame_;
  QPointer<CCameraPropertyDlg> property_;
  QPointer<CSaveConfigDlg> capture_settings_;
};

std::unique_ptr<CameraFrameExtension> MakeCameraDialogsArea(CCameraFrame& frame);

}  // namespace camera_ui
