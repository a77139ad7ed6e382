/*
 * Hosts the preview surface and keeps it placed to suit the running video and its crop. Changing
 * the crop, restoring it and resizing the window all end in Layout, which asks Source() for the
 * current state and hides the surface when no video runs. Window messages pass through the added
 * handlers first, while a double click and Escape become commands posted to the frame.
 */
#include "camera_ui/widgets/preview_wnd_base.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "camera_ui/core/preview_source.h"
#include "camera_ui/widgets/preview_surface.h"
#include "camera_ui/widgets/region_selector.h"
#include "ui/framework/window_messages.h"

CPreviewWndBase::CPreviewWndBase(QWidget* parent)
    : QWidget(parent), surface_(new PreviewSurface(this)) {
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);
  setFocusPolicy(Qt::StrongFocus);
  surface_->hide();
}

CPreviewWndBase::~CPreviewWndBase() = default;

std::optional<camera_ui::SurfaceSelection> CPreviewWndBase::SelectOverSurface() {
  if (region_selector_ == nullptr)
    return std::nullopt;
  const QRect limit(surface_->mapToGlobal(QPoint(0, 0)), surface_->size());
  const std::optional<QRect> chosen = region_selector_->SelectRegion(this, limit);
  if (!chosen)
    return std::nullopt;
  // Moves the selection from screen to surface coordinates: with the surface at (100, 50), a
  // region starting at (140, 90) starts at (40, 40).
  const QRect relative = chosen->translated(-limit.topLeft());
  // The far edges are left + width and top + height, one past the last pixel. QRect's right() and
  // bottom() would give one less.
  return camera_ui::SurfaceSelection{relative.left(), relative.top(),
                                     relative.left() + relative.width(),
                                     relative.top() + relative.height()};
}

// Returns whether a crop is active afterwards. With no running video or no selection nothing
// changes, and the answer is the state as it stands.
bool CPreviewWndBase::VideoCut() {
  camera_ui::PreviewSource& video = Source();
  if (!video.IsRunning())
    return video.CropActive();
  const std::optional<camera_ui::SurfaceSelection> selection = SelectOverSurface();
  if (!selection)
    return video.CropActive();
  camera_ui::CropRect crop = video.Crop();
  // An empty selection keeps the crop it had, and still makes it active.
  camera_ui::CropFromSelection(*selection, surface_->width(), surface_->height(),
                               video.ImageWidth(), video.ImageHeight(), crop);
  video.SetCrop(crop);
  FitDisplayRect();
  return true;
}

void CPreviewWndBase::VideoRestore() {
  camera_ui::PreviewSource& video = Source();
  if (!video.IsRunning())
    return;
  video.RestoreCrop();
  FitDisplayRect();
}

void CPreviewWndBase::FitDisplayRect() {
  Layout(size());
}

void CPreviewWndBase::Layout(const QSize& size) {
  camera_ui::PreviewSource& video = Source();
  if (!video.IsRunning()) {
    LayoutStopped();
    return;
  }
  // The surface is fitted to the size of the crop, not of the full image, so a new crop needs a
  // new layout.
  const camera_ui::CropRect crop = video.Crop();
  const camera_ui::SurfacePlace place =
      camera_ui::FitDisplayRect(size.width(), size.height(), crop.Width(), crop.Height());
  surface_->setGeometry(place.x, place.y, place.width, place.height);
  surface_->show();
  surface_->update();
}

void CPreviewWndBase::LayoutStopped() {
  surface_->hide();
}

void CPreviewWndBase::AddMessageHandler(MessageHandler handler) {
  message_handlers_.push_back(std::move(handler));
}

LRESULT CPreviewWndBase::WindowProc(const platform::Message& message) {
  // Handlers are asked in the order they were added, and the first to return a value ends the
  // search. A result of 0 counts as handled; only nullopt passes the message on.
  for (const MessageHandler& handler : message_handlers_) {
    if (const std::optional<LRESULT> result = handler(message))
      return *result;
  }
  return ui::MessageWindow::WindowProc(message);
}

void CPreviewWndBase::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout(event->size());
}

void CPreviewWndBase::mouseDoubleClickEvent(QMouseEvent* event) {
  // Posted, not sent, so this event handler finishes before the frame acts on the command.
  if (event->button() == Qt::LeftButton)
    PostMessage(frame_, ui::WM_COMMAND, kCommandFullScreen, 0);
}

void CPreviewWndBase::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    PostMessage(frame_, ui::WM_COMMAND, kCommandVideoRestore, 0);
    // Accepting the event keeps Escape from travelling on to the parent widget.
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}
