// What the preview windows of both camera frames share: the client area that
// holds the drawing surface (control 1234) the frames are painted on, placed
// centred with the crop's aspect ratio; the video cut and its restore; and
// the keys and clicks of the preview. A double click asks the frame for full
// screen (32985), Escape for the whole image again (32984).
//
// Further areas add handlers for the preview's own messages (a recording's
// WM_AVI_CLOSED, timers) with AddMessageHandler.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "camera_ui/core/crop_region.h"
#include "ui/framework/message_window.h"

class PreviewSurface;

namespace camera_ui {
class PreviewSource;
class RegionSelector;
}  // namespace camera_ui

class CPreviewWndBase : public QWidget, public ui::MessageWindow {
 public:
  // Commands the preview posts to its frame.
  static constexpr UINT kCommandFullScreen = 32985;
  static constexpr UINT kCommandVideoRestore = 32984;

  explicit CPreviewWndBase(QWidget* parent);
  ~CPreviewWndBase() override;

  // The frame the commands go to.
  virtual void SetFrameWindow(HWND frame) { frame_ = frame; }
  // How the video cut asks for a rectangle; null leaves the cut unavailable.
  void SetRegionSelector(camera_ui::RegionSelector* selector) { region_selector_ = selector; }

  PreviewSurface& Surface() { return *surface_; }
  // The live video the window shows.
  virtual camera_ui::PreviewSource& Source() = 0;

  // Asks for a rectangle over the surface and crops the image to it (scaled
  // to image pixels, widened to a multiple of 4 by 2). Returns whether a crop
  // is active; Cancel changes nothing.
  bool VideoCut();
  // The whole image again.
  void VideoRestore();
  // Places the surface centred in the window with the crop's aspect ratio.
  void FitDisplayRect();

  using MessageHandler = std::function<std::optional<LRESULT>(const platform::Message&)>;
  void AddMessageHandler(MessageHandler handler);
  LRESULT WindowProc(const platform::Message& message) override;

 protected:
  // While the video does not run: the USB window hides the surface, the
  // video-device window keeps it where it is and shows it.
  virtual void LayoutStopped();

  void resizeEvent(QResizeEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

  HWND FrameHandle() const { return frame_; }
  // Asks for a rectangle over the surface: the selection in surface pixels,
  // or nothing on Cancel and without a way to ask.
  std::optional<camera_ui::SurfaceSelection> SelectOverSurface();

 private:
  void Layout(const QSize& size);

  PreviewSurface* surface_;
  HWND frame_ = nullptr;
  camera_ui::RegionSelector* region_selector_ = nullptr;
  std::vector<MessageHandler> message_handlers_;
};
