// The USB camera frame's property dialog as one of its areas: command 32930
// opens it (busy state 7), or raises the open one. Its closed message frees
// it and ends its busy state. The frame's refreshes of the record reach the
// open dialog's pages. (The capture settings are CaptureSettingsArea's.)
#pragma once

#include <QPointer>
#include <memory>

#include "camera_ui/widgets/camera_frame_extension.h"

namespace camera_ui {

class CCameraPropertyDlg;

class CameraDialogsArea : public CameraFrameExtension {
 public:
  explicit CameraDialogsArea(CCameraFrame& frame);
  ~CameraDialogsArea() override;

  bool OnCmdMsg(UINT id, ui::CommandUpdate* update) override;
  std::optional<LRESULT> OnMessage(const platform::Message& message) override;
  void OnParamsChanged() override;

  // Command 32930.
  void OnCameraProperty();
  // The open dialog, or null.
  CCameraPropertyDlg* PropertyDialog() const;

 private:
  LRESULT OnPropertyDialogClosed();

  CCameraFrame& frame_;
  QPointer<CCameraPropertyDlg> property_;
};

std::unique_ptr<CameraFrameExtension> MakeCameraDialogsArea(CCameraFrame& frame);

}  // namespace camera_ui
