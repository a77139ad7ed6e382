/*
 * Places and steers the live picture, while the pipeline does the grabbing and displaying on its
 * own threads. StartPreview acts from the stopped state; stopping, cutting, restoring and white
 * balance act only while the pipeline runs. Changes of the crop or the window size end in Layout,
 * which derives the surface's place from both. Full screen and restore requests are posted to the
 * frame, so SetFrameWindow has to be called before they can reach it.
 */
#include "camera_ui/camera_preview_wnd.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "camera_ui/camera_calls.h"
#include "camera_ui/preview_surface.h"
#include "camera_ui/region_selector.h"
#include "platform/clock.h"
#include "ui/framework/window_messages.h"
#include "ui/resources/string_table.h"

namespace {

constexpr UINT kStrFrameCount = 1242;
// The preview lets a recording end before its threads stop.
constexpr std::uint64_t kStopPauseMs = 200;

}  // namespace

// The pipeline is built from the surface's slot, so surface_ must stay declared before pipeline_:
// members are initialised in declaration order, whatever the order of this list.
CCameraPreviewWnd::CCameraPreviewWnd(camera_ui::CameraCalls& calls, QWidget* parent)
    : QWidget(parent),
      calls_(calls),
      surface_(new PreviewSurface(this)),
      pipeline_(calls, surface_->Slot()) {
  setObjectName(QStringLiteral("CCameraPreviewWnd"));
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);
  // Without a focus policy the window would get no key presses, and Escape would never reach
  // keyPressEvent.
  setFocusPolicy(Qt::StrongFocus);
  surface_->hide();
  pipeline_.SetFrameCountLabel(ui::res::LoadString(kStrFrameCount).toStdString());
}

CCameraPreviewWnd::~CCameraPreviewWnd() {
  // The threads publish into the surface: they end before it goes.
  pipeline_.StopThreads();
}

void CCameraPreviewWnd::SetFrameWindow(HWND frame) {
  frame_ = frame;
  pipeline_.SetNotifyWindow(frame);
}

bool CCameraPreviewWnd::StartPreview(const camera_ui::CameraParam& param) {
  // A preview that isn't stopped counts as success and param is ignored, so new settings take
  // effect only after a stop.
  if (pipeline_.GetRunState() != camera_ui::PreviewPipeline::kStopped)
    return true;
  if (!pipeline_.StartPreview(param))
    return false;
  // Comes after the pipeline's start because Layout hides the surface unless the pipeline is
  // running.
  FitDisplayRect();
  return true;
}

void CCameraPreviewWnd::StopPreview() {
  if (pipeline_.GetRunState() != camera_ui::PreviewPipeline::kRunning)
    return;
  // Blocks the calling thread for the whole pause, before the pipeline is told to stop.
  platform::CurrentClock().SleepMs(kStopPauseMs);
  pipeline_.StopPreview();
  surface_->hide();
}

bool CCameraPreviewWnd::VideoCut() {
  if (pipeline_.GetRunState() != camera_ui::PreviewPipeline::kRunning ||
      region_selector_ == nullptr) {
    return pipeline_.CropActive();
  }
  const QRect limit(surface_->mapToGlobal(QPoint(0, 0)), surface_->size());
  const std::optional<QRect> chosen = region_selector_->SelectRegion(this, limit);
  if (!chosen)
    return pipeline_.CropActive();
  // The selection comes back in global coordinates, like the limit. With the surface at (100, 50),
  // a selection starting at (140, 90) starts at (40, 40) here. The far edges below are left plus
  // width because QRect::right() is one less: 40 and a width of 100 give 140, not 139.
  const QRect relative = chosen->translated(-limit.topLeft());
  camera_ui::CropRect crop = pipeline_.Crop();
  // An empty selection keeps the crop it had, and still makes it active.
  camera_ui::CropFromSelection({relative.left(), relative.top(), relative.left() + relative.width(),
                                relative.top() + relative.height()},
                               surface_->width(), surface_->height(), pipeline_.Width(),
                               pipeline_.Height(), crop);
  pipeline_.SetCrop(crop);
  FitDisplayRect();
  return true;
}

std::optional<camera_ui::WhiteBalanceGains> CCameraPreviewWnd::AreaWhiteBalance() {
  if (pipeline_.GetRunState() != camera_ui::PreviewPipeline::kRunning ||
      region_selector_ == nullptr) {
    return std::nullopt;
  }
  const QRect limit(surface_->mapToGlobal(QPoint(0, 0)), surface_->size());
  const std::optional<QRect> chosen = region_selector_->SelectRegion(this, limit);
  if (!chosen)
    return std::nullopt;
  const QRect relative = chosen->translated(-limit.topLeft());
  // The surface shows the crop (or the whole image): the selection is mapped
  // through what it shows.
  const camera_ui::CropRect region = camera_ui::MapSelectionToImage(
      {relative.left(), relative.top(), relative.left() + relative.width(),
       relative.top() + relative.height()},
      surface_->width(), surface_->height(), pipeline_.Crop());
  const int layout = calls_.DecodeType();
  // Both refusals come before the threads stop, so they leave the preview and the camera's gains
  // untouched.
  if (region.IsEmpty() || layout >= 4)
    return std::nullopt;
  // The gains are computed from the pipeline's own raw frame, so the threads must not replace it
  // meanwhile. They are started again below whether or not gains were found.
  pipeline_.StopThreads();
  const std::optional<camera_ui::WhiteBalanceGains> gains = camera_ui::AreaWhiteBalanceGains(
      pipeline_.LastDisplayedRaw(), pipeline_.Width(), pipeline_.Height(), layout, region);
  if (gains) {
    calls_.SetGain(static_cast<std::uint16_t>(gains->red), static_cast<std::uint16_t>(gains->green),
                   static_cast<std::uint16_t>(gains->blue));
  }
  pipeline_.StartThreads();
  return gains;
}

void CCameraPreviewWnd::VideoRestore() {
  if (pipeline_.GetRunState() != camera_ui::PreviewPipeline::kRunning)
    return;
  pipeline_.RestoreCrop();
  FitDisplayRect();
}

void CCameraPreviewWnd::FitDisplayRect() {
  Layout(size());
}

// Takes the size as a parameter so that a resize can pass the event's size; other callers go
// through FitDisplayRect with the current one.
void CCameraPreviewWnd::Layout(const QSize& size) {
  if (pipeline_.GetRunState() != camera_ui::PreviewPipeline::kRunning) {
    surface_->hide();
    return;
  }
  const camera_ui::CropRect crop = pipeline_.Crop();
  const camera_ui::SurfacePlace place =
      camera_ui::FitDisplayRect(size.width(), size.height(), crop.Width(), crop.Height());
  surface_->setGeometry(place.x, place.y, place.width, place.height);
  surface_->show();
  surface_->update();
}

void CCameraPreviewWnd::SetCrossHair(bool show, COLORREF colour) {
  surface_->SetCrossHair(show, colour);
}

void CCameraPreviewWnd::AddMessageHandler(MessageHandler handler) {
  message_handlers_.push_back(std::move(handler));
}

// Handlers are asked in the order they were added, and the first to return a value ends the
// search, even if that value is 0. A handler must not add another while it runs: growing the
// vector would invalidate this loop.
LRESULT CCameraPreviewWnd::WindowProc(const platform::Message& message) {
  for (const MessageHandler& handler : message_handlers_) {
    if (const std::optional<LRESULT> result = handler(message))
      return *result;
  }
  return ui::MessageWindow::WindowProc(message);
}

void CCameraPreviewWnd::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout(event->size());
}

void CCameraPreviewWnd::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton)
    PostMessage(frame_, ui::WM_COMMAND, kCommandFullScreen, 0);
}

void CCameraPreviewWnd::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    PostMessage(frame_, ui::WM_COMMAND, kCommandVideoRestore, 0);
    // Accepting keeps Escape from travelling on to the parent widget; other keys take the default
    // path.
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}
