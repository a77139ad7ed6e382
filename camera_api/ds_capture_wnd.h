// The capture object of camera id 0: one video device streaming through the
// grabber callback, with its frames shown in the owner window. It carries the
// build of the "preview graph" (the capture session: device, format,
// converter, buffers) and its tear-down; the exports create one on the first
// QvVCameraInit of id 0 and delete it in QvVCameraUnInit.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "camera_api/ds_com.h"
#include "platform/messages.h"
#include "video_device/capture_session.h"

namespace camera_api {

class GrabberSink;
class VideoWindow;

class CDSCaptureWnd {
 public:
  CDSCaptureWnd();
  virtual ~CDSCaptureWnd();
  CDSCaptureWnd(const CDSCaptureWnd&) = delete;
  CDSCaptureWnd& operator=(const CDSCaptureWnd&) = delete;

  // Finds the device at `index` of the device list. FALSE for index 255 (no
  // device chosen) or no video-device layer; TRUE otherwise, also when no
  // device has that index (the build then fails at opening it).
  BOOL BindDevice(int index);
  // Builds the capture chain for device `index` and shows it in `owner`. 0
  // when built; otherwise the failure was shown (a bind that found no device
  // chosen shows nothing) and the partly built chain stays until the
  // tear-down.
  HRESULT BuildPreviewGraph(int index, HWND owner);
  // Starts streaming; "Couldn't run the graph!" when it does not start.
  HRESULT Run();
  void Stop();
  // Stops, detaches the owner window and releases the chain: buffers,
  // converter, grabber. The device is closed when the object is deleted.
  void TearDownGraph();
  // Frames go to the owner window from now on (one waiting at most).
  void SetupVideoWindow();

  bool GraphBuilt() const { return graph_built_; }
  // Built completely, so it can stream.
  bool Ready() const;
  bool Streaming() const;

 private:
  void NukeDownstream();
  HRESULT Fail(video_device::SessionFailure failure);

  HWND owner_ = nullptr;
  video_device::V4l2Io* io_ = nullptr;
  std::unique_ptr<video_device::CaptureSession> graph_;
  std::string capture_device_;  // the bound node
  std::unique_ptr<GrabberSink> grabber_;
  std::shared_ptr<VideoWindow> video_window_;
  bool graph_built_ = false;
};

}  // namespace camera_api
