/*
 * Drives the live preview of one camera through a pipeline that draws into the surface of the base
 * window. StartPreview and StopPreview act on the pipeline's run state, so calls made in the wrong
 * state do nothing. AreaWhiteBalance borrows the running preview: it takes a selection, halts the
 * threads, computes gains from the last raw frame and resumes.
 */
#include "camera_ui/widgets/camera_preview_wnd.h"

#include "camera_ui/core/camera_calls.h"
#include "camera_ui/widgets/preview_surface.h"
#include "platform/clock.h"
#include "ui/resources/resource_ids.h"
#include "ui/resources/string_table.h"

namespace {

// The preview lets a recording end before its threads stop.
constexpr std::uint64_t kStopPauseMs = 200;

}  // namespace

// The base class is built first, so its surface exists when the pipeline takes the slot. The
// pipeline is declared after calls_ and destroyed before it.
CCameraPreviewWnd::CCameraPreviewWnd(camera_ui::CameraCalls& calls, QWidget* parent)
    : CPreviewWndBase(parent), calls_(calls), pipeline_(calls, Surface().Slot()) {
  setObjectName(QStringLiteral("CCameraPreviewWnd"));
  pipeline_.SetFrameCountLabel(ui::res::LoadString(ui::res::kStrFrameCount).toStdString());
}

CCameraPreviewWnd::~CCameraPreviewWnd() {
  // The threads publish into the surface: they end before it goes.
  pipeline_.StopThreads();
}

void CCameraPreviewWnd::SetFrameWindow(HWND frame) {
  CPreviewWndBase::SetFrameWindow(frame);
  pipeline_.SetNotifyWindow(frame);
}

// A pipeline that is not stopped counts as success, and the new param is then ignored.
bool CCameraPreviewWnd::StartPreview(const camera_ui::CameraParam& param) {
  if (pipeline_.GetRunState() != camera_ui::PreviewPipeline::kStopped)
    return true;
  if (!pipeline_.StartPreview(param))
    return false;
  FitDisplayRect();
  return true;
}

void CCameraPreviewWnd::StopPreview() {
  if (pipeline_.GetRunState() != camera_ui::PreviewPipeline::kRunning)
    return;
  // Blocks the calling thread for 200 ms while the preview still runs.
  platform::CurrentClock().SleepMs(kStopPauseMs);
  pipeline_.StopPreview();
  Surface().hide();
}

std::optional<camera_ui::WhiteBalanceGains> CCameraPreviewWnd::AreaWhiteBalance() {
  if (pipeline_.GetRunState() != camera_ui::PreviewPipeline::kRunning)
    return std::nullopt;
  const std::optional<camera_ui::SurfaceSelection> selection = SelectOverSurface();
  if (!selection)
    return std::nullopt;
  // The surface shows the crop (or the whole image): the selection is mapped
  // through what it shows.
  const camera_ui::CropRect region = camera_ui::MapSelectionToImage(
      *selection, Surface().width(), Surface().height(), pipeline_.Crop());
  const int layout = calls_.DecodeType();
  if (region.IsEmpty() || layout >= 4)
    return std::nullopt;
  // The threads must be halted before the last raw frame is read, or it could change during the
  // calculation.
  pipeline_.StopThreads();
  const std::optional<camera_ui::WhiteBalanceGains> gains = camera_ui::AreaWhiteBalanceGains(
      pipeline_.LastDisplayedRaw(), pipeline_.Width(), pipeline_.Height(), layout, region);
  if (gains) {
    calls_.SetGain(static_cast<std::uint16_t>(gains->red), static_cast<std::uint16_t>(gains->green),
                   static_cast<std::uint16_t>(gains->blue));
  }
  // Reached with or without gains, so a failed calculation still resumes the preview.
  pipeline_.StartThreads();
  return gains;
}

void CCameraPreviewWnd::SetCrossHair(bool show, COLORREF colour) {
  Surface().SetCrossHair(show, colour);
}
