/*
 * Runs one grab thread for the preview window: the grabber draws into the base window's surface,
 * reports to the frame window and, once started, has the picture fitted to the window.
 */
#include "camera_ui/widgets/ds_camera_preview_wnd.h"

#include "camera_ui/widgets/preview_surface.h"
#include "ui/resources/resource_ids.h"
#include "ui/resources/string_table.h"

namespace {}  // namespace

// The base is constructed before the grabber, so Surface() can already give its slot here.
CDSCameraPreviewWnd::CDSCameraPreviewWnd(camera_ui::DSCameraCalls& calls, QWidget* parent)
    : CPreviewWndBase(parent), grabber_(calls, Surface().Slot()) {
  setObjectName(QStringLiteral("CDSCameraPreviewWnd"));
  grabber_.SetFrameCountLabel(ui::res::LoadString(ui::res::kStrFrameCount).toStdString());
}

CDSCameraPreviewWnd::~CDSCameraPreviewWnd() {
  // The thread publishes into the surface: it ends before the surface goes.
  grabber_.StopThread();
}

void CDSCameraPreviewWnd::SetFrameWindow(HWND frame) {
  CPreviewWndBase::SetFrameWindow(frame);
  grabber_.SetNotifyWindow(frame);
}

bool CDSCameraPreviewWnd::StartPreview() {
  // Any state but stopped counts as started, so a repeated call reports success and begins nothing
  // new.
  if (grabber_.GetRunState() != camera_ui::DSPreviewGrabber::kStopped)
    return true;
  if (!grabber_.StartPreview())
    return false;
  FitDisplayRect();
  return true;
}

void CDSCameraPreviewWnd::StopPreview() {
  grabber_.StopPreview();
}

void CDSCameraPreviewWnd::LayoutStopped() {
  Surface().update();
  Surface().show();
}
