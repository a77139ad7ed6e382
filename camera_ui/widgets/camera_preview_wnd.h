// The preview window of a USB camera frame: its client area. It owns the live
// video path (a PreviewPipeline: grab and display threads), the cross-hair
// and the area white balance; the drawing surface, the video cut and the
// preview's keys are those of every camera preview (CPreviewWndBase).
#pragma once

#include <optional>

#include "camera_ui/core/camera_param.h"
#include "camera_ui/core/preview_pipeline.h"
#include "camera_ui/core/white_balance.h"
#include "camera_ui/widgets/preview_wnd_base.h"

namespace camera_ui {
class CameraCalls;
}  // namespace camera_ui

class CCameraPreviewWnd : public CPreviewWndBase {
 public:
  // The calls outlive the window.
  CCameraPreviewWnd(camera_ui::CameraCalls& calls, QWidget* parent);
  ~CCameraPreviewWnd() override;

  // The frame the threads report to and the commands go to.
  void SetFrameWindow(HWND frame) override;

  // Starts the preview of an opened camera (once; see PreviewPipeline) and
  // shows the surface. False when the buffers could not be had.
  bool StartPreview(const camera_ui::CameraParam& param);
  // Stops the threads and frees the buffers.
  void StopPreview();
  void StartThreads() { pipeline_.StartThreads(); }
  void StopThreads() { pipeline_.StopThreads(); }

  camera_ui::PreviewPipeline& Pipeline() { return pipeline_; }
  camera_ui::PreviewSource& Source() override { return pipeline_; }

  // The white balance from a region the user selects over the surface: the
  // threads stop, the region of the last frame shown gives the gains, which
  // the camera takes, and the threads start again. Nothing (and nothing
  // changed) on Cancel, for an empty selection or a camera without a Bayer
  // pattern, and unless the threads run.
  std::optional<camera_ui::WhiteBalanceGains> AreaWhiteBalance();

  void SetCrossHair(bool show, COLORREF colour);

 private:
  camera_ui::CameraCalls& calls_;
  camera_ui::PreviewPipeline pipeline_;
};
