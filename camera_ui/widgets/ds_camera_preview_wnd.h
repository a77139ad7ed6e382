// The preview window of the video-device camera frame: the drawing surface,
// the video cut and the keys of every camera preview (CPreviewWndBase) over
// one grab thread (DSPreviewGrabber). While the video does not run the
// surface stays where it is, showing the last picture.
#pragma once

#include "camera_ui/core/ds_preview_grabber.h"
#include "camera_ui/widgets/control_static.h"
#include "camera_ui/widgets/preview_wnd_base.h"

namespace camera_ui {
class DSCameraCalls;
}

class CDSCameraPreviewWnd : public CPreviewWndBase {
 public:
  // The calls outlive the window.
  CDSCameraPreviewWnd(camera_ui::DSCameraCalls& calls, QWidget* parent);
  ~CDSCameraPreviewWnd() override;

  // The frame the thread reports to and the commands go to.
  void SetFrameWindow(HWND frame) override;

  // Only when stopped: the frame size, the buffers, the whole image and the
  // thread; the surface placed. False (still stopped) when the camera gives
  // no size or the memory cannot be had.
  bool StartPreview();
  // Only when running: stops the thread and frees the buffers.
  void StopPreview();
  void StartThread() { grabber_.StartThread(); }
  void StopThread() { grabber_.StopThread(); }

  camera_ui::DSPreviewGrabber& Grabber() { return grabber_; }
  camera_ui::PreviewSource& Source() override { return grabber_; }

 protected:
  void LayoutStopped() override;

 private:
  camera_ui::DSPreviewGrabber grabber_;
};

// A caption-only control of the video-device frame's bars, as the USB
// frame's.
class CDSControlStatic : public CControlStatic {
 public:
  using CControlStatic::CControlStatic;
};
