#include "camera_api/ds_capture_wnd.h"

#include <vector>

#include "camera_api/sample_grabber_cb.h"
#include "camera_api/video_window.h"
#include "platform/report.h"
#include "video_device/video_device_list.h"

namespace camera_api {

// DirectShow hands RGB24 samples with rows padded to 4 bytes.
constexpr std::size_t kSampleRowAlignment = 4;
constexpr int kNoDeviceChosen = 255;

// The sample grabber: frames are converted into its buffer, then pass the
// grabber callback and go to the video window.
class GrabberSink final : public video_device::FrameSink {
 public:
  GrabberSink(const video_device::OutputLayout& layout, std::shared_ptr<VideoWindow> window)
      : layout_(layout), buffer_(layout.PaddedBytes()), window_(std::move(window)) {}

  std::span<std::uint8_t> FrameBuffer() override { return buffer_; }
  void FrameReady(std::uint64_t, double time_s) override {
    SampleGrabberCallback().BufferCB(time_s, buffer_.data(), static_cast<long>(buffer_.size()));
    window_->Show(buffer_.data(), layout_);
  }

 private:
  video_device::OutputLayout layout_;
  std::vector<std::uint8_t> buffer_;
  std::shared_ptr<VideoWindow> window_;
};

CDSCaptureWnd::CDSCaptureWnd() : video_window_(std::make_shared<VideoWindow>()) {}

CDSCaptureWnd::~CDSCaptureWnd() {
  TearDownGraph();
  // Closes the device.
  graph_.reset();
}

HRESULT CDSCaptureWnd::Fail(video_device::SessionFailure failure) {
  platform::Report(video_device::SessionFailureText(failure), platform::ReportKind::kMessageBox);
  return E_FAIL;
}

BOOL CDSCaptureWnd::BindDevice(int index) {
  if (index < 0 || index == kNoDeviceChosen || io_ == nullptr || !io_->Available())
    return FALSE;
  capture_device_ = video_device::VideoDevicePathAt(*io_, index);
  return TRUE;
}

HRESULT CDSCaptureWnd::BuildPreviewGraph(int index, HWND owner) {
  using video_device::SessionFailure;
  // The flag goes up first: whatever fails below, the chain stays as far as
  // it got until the tear-down.
  graph_built_ = true;
  io_ = &video_device::CurrentV4l2Io();
  if (!io_->Available())
    return Fail(SessionFailure::kNoInterface);
  graph_ = std::make_unique<video_device::CaptureSession>(*io_, kSampleRowAlignment);
  if (!BindDevice(index))
    return 1;
  // No device at that index: nothing to open, as when the device is held.
  SessionFailure failure =
      capture_device_.empty() ? SessionFailure::kDevice : graph_->Open(capture_device_);
  if (failure == SessionFailure::kNone)
    failure = graph_->Configure();
  if (failure != SessionFailure::kNone)
    return Fail(failure);
  CSampleGrabberCB& callback = SampleGrabberCallback();
  callback.width = graph_->Layout().width;
  callback.height = graph_->Layout().height;
  grabber_ = std::make_unique<GrabberSink>(graph_->Layout(), video_window_);
  owner_ = owner;
  SetupVideoWindow();
  return S_OK;
}

bool CDSCaptureWnd::Ready() const {
  return graph_ && grabber_ && graph_->IsConfigured() && !graph_->IsLost();
}

bool CDSCaptureWnd::Streaming() const {
  return Ready() && graph_->IsStreaming();
}

HRESULT CDSCaptureWnd::Run() {
  if (!Ready())
    return E_FAIL;
  HRESULT result = S_OK;
  if (graph_->Start(*grabber_) != video_device::SessionFailure::kNone)
    result = Fail(video_device::SessionFailure::kStreamOn);
  SetupVideoWindow();
  return result;
}

void CDSCaptureWnd::Stop() {
  if (graph_)
    graph_->Stop();
}

void CDSCaptureWnd::SetupVideoWindow() {
  video_window_->SetOwner(owner_);
}

void CDSCaptureWnd::NukeDownstream() {
  // Everything after the device: the capture thread, the buffers and the
  // converter, then the grabber they fed.
  graph_->Release();
  grabber_.reset();
}

void CDSCaptureWnd::TearDownGraph() {
  if (!graph_) {
    graph_built_ = false;
    return;
  }
  graph_->Stop();
  video_window_->SetOwner(nullptr);
  NukeDownstream();
  graph_built_ = false;
}

}  // namespace camera_api
