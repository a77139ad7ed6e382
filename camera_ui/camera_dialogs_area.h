// The camera frame's settings dialogs as one of its areas: command 32930
// opens the property dialog (busy state 7), or raises the open one; its
// closed message frees it and ends the busy state. The frame's refreshes of
// the record reach the open dialog's pages.
#pragma once

#include <QPointer>
#include <memory>

#include "camera_ui/camera_frame_extension.h"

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
  // The open property dialog, or null.
  CCameraPropertyDlg* PropertyDialog() const;

 private:
  LRESULT OnPropertyDialogClosed();

  CCameraFrame& frame_;
  QPointer<CCameraPropertyDlg> property_;
};

std::unique_ptr<CameraFrameExtension> MakeCameraDialogsArea(CCameraFrame& frame);

}  // namespace camera_ui
