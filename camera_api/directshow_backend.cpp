#include "camera_api/directshow_backend.h"

#include <memory>
#include <mutex>
#include <string>

#include "camera_api/ds_capture_wnd.h"
#include "camera_api/snapshot_request.h"

namespace camera_api {
namespace {

std::mutex backend_mutex;

// The capture object, from the first Init of id 0 to UnInit. The holder is
// never destroyed: a host that exits without UnInit keeps its capture thread
// until the process ends, rather than having it torn down by static
// destruction while it still runs.
std::unique_ptr<CDSCaptureWnd>& Capture() {
  static auto& capture = *new std::unique_ptr<CDSCaptureWnd>;
  return capture;
}

}  // namespace

int DirectShowListDevices(HWND combo_box, VideoInputDevices& devices) {
  if (!devices.Available())
    return -1;
  int added = 0;
  for (const std::string& name : devices.FriendlyNames()) {
    // The send is synchronous: the text outlives the box's copy of it.
    SendMessage(combo_box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    ++added;
  }
  return added;
}

int DirectShowInit(HWND, BYTE index, HWND owner) {
  std::lock_guard lock(backend_mutex);
  std::unique_ptr<CDSCaptureWnd>& capture = Capture();
  Snapshot().Clear();
  if (!capture)
    capture = std::make_unique<CDSCaptureWnd>();
  if (capture->GraphBuilt())
    return 0;
  return capture->BuildPreviewGraph(index, owner) == S_OK ? 1 : 0;
}

int DirectShowPlay() {
  std::lock_guard lock(backend_mutex);
  std::unique_ptr<CDSCaptureWnd>& capture = Capture();
  if (!capture || !capture->Ready())
    return 0;
  return FAILED(capture->Run()) ? 0 : 1;
}

int DirectShowStop() {
  std::lock_guard lock(backend_mutex);
  std::unique_ptr<CDSCaptureWnd>& capture = Capture();
  if (!capture || !capture->Ready())
    return 0;
  capture->Stop();
  return 1;
}

int DirectShowUnInit() {
  std::lock_guard lock(backend_mutex);
  std::unique_ptr<CDSCaptureWnd>& capture = Capture();
  Snapshot().Clear();
  if (capture) {
    capture->TearDownGraph();
    capture.reset();
  }
  return 1;
}

int DirectShowCaptureFile(const char* base_name) {
  std::lock_guard lock(backend_mutex);
  std::unique_ptr<CDSCaptureWnd>& capture = Capture();
  if (base_name == nullptr || !capture || !capture->Streaming())
    return 0;
  Snapshot().Set(base_name);
  return 1;
}

}  // namespace camera_api
