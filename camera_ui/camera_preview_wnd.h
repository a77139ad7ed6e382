// The preview window of a USB camera frame: its client area. It owns the live
// video path (a PreviewPipeline: grab and display threads), the drawing
// surface the frames are painted on, the crop of "Video Cut", and the
// cross-hair. A double click asks the frame for full screen (32985), Escape
// for the whole image again (32984).
//
// Further areas add handlers for the preview's own messages (the recording's
// WM_AVI_CLOSED, its timers) with AddMessageHandler.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "camera_ui/camera_param.h"
#include "camera_ui/preview_pipeline.h"
#include "camera_ui/white_balance.h"
#include "ui/framework/message_window.h"

class PreviewSurface;

namespace camera_ui {
class CameraCalls;
class RegionSelector;
}  // namespace camera_ui

class CCameraPreviewWnd : public QWidget, public ui::MessageWindow {
 public:
  // Commands the preview posts to its frame.
  static constexpr UINT kCommandFullScreen = 32985;
  static constexpr UINT kCommandVideoRestore = 32984;

  // The calls outlive the window.
  CCameraPreviewWnd(camera_ui::CameraCalls& calls, QWidget* parent);
  ~CCameraPreviewWnd() override;

  // The frame the threads report to and the commands go to.
  void SetFrameWindow(HWND frame);
  // How the video cut asks for a rectangle; null leaves the cut unavailable.
  void SetRegionSelector(camera_ui::RegionSelector* selector) { region_selector_ = selector; }

  // Starts the preview of an opened camera (once; see PreviewPipeline) and
  // shows the surface. False when the buffers could not be had.
  bool StartPreview(const camera_ui::CameraParam& param);
  // Stops the threads and frees the buffers.
  void StopPreview();
  void StartThreads() { pipeline_.StartThreads(); }
  void StopThreads() { pipeline_.StopThreads(); }

  camera_ui::PreviewPipeline& Pipeline() { return pipeline_; }
  PreviewSurface& Surface() { return *surface_; }

  // Asks for a rectangle over the surface and crops the image to it (scaled
  // to image pixels, widened to a multiple of 4 by 2). Returns whether a crop
  // is active; Cancel changes nothing.
  bool VideoCut();
  // The whole image again.
  void VideoRestore();
  // The white balance from a region the user selects over the surface: the
  // threads stop, the region of the last frame shown gives the gains, which
  // the camera takes, and the threads start again. Nothing (and nothing
  // changed) on Cancel, for an empty selection or a camera without a Bayer
  // pattern, and unless the threads run.
  std::optional<camera_ui::WhiteBalanceGains> AreaWhiteBalance();
  // Places the surface centred in the window with the crop's aspect ratio
  // (hidden unless the threads run).
  void FitDisplayRect();

  void SetCrossHair(bool show, COLORREF colour);

  using MessageHandler = std::function<std::optional<LRESULT>(const platform::Message&)>;
  void AddMessageHandler(MessageHandler handler);
  LRESULT WindowProc(const platform::Message& message) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Layout(const QSize& size);

  camera_ui::CameraCalls& calls_;
  PreviewSurface* surface_;
  camera_ui::PreviewPipeline pipeline_;
  HWND frame_ = nullptr;
  camera_ui::RegionSelector* region_selector_ = nullptr;
  std::vector<MessageHandler> message_handlers_;
};
