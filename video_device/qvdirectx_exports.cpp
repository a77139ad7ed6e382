// The QvDirectX exports: each a guarded call on the library's one camera.
#include <string>

#include "video_device/camera_dialogs.h"
#include "video_device/ds_camera.h"
#include "video_device/image_save.h"
#include "video_device/qvdirectx.h"
#include "video_device/video_device_list.h"

namespace {

video_device::DsCamera& Camera() {
  // Never destroyed: a host that exits without DSCameraUnInit must not have
  // its capture thread torn down under it by static destruction.
  static auto& camera = *new video_device::DsCamera;
  return camera;
}

// No exception crosses the C boundary: anything thrown answers 0.
template <typename F>
int Guarded(F&& f) noexcept {
  try {
    return f();
  } catch (...) {
    return 0;
  }
}

}  // namespace

ORVEX_EXPORT int DSCameraRegisterpixel(HWND combo_box) {
  return Guarded([&] {
    for (const auto& device :
         video_device::ListVideoCaptureDevices(video_device::CurrentV4l2Io())) {
      // The send is synchronous: the text outlives the box's copy of it.
      SendMessage(combo_box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(device.name.c_str()));
    }
    return 1;
  });
}

ORVEX_EXPORT int DSCameraInit(BYTE index, HWND window) {
  return Guarded([&] { return Camera().Init(index, window); });
}

ORVEX_EXPORT int DSCameraPlay() {
  return Guarded([] { return Camera().Play(); });
}

ORVEX_EXPORT int DSCameraStop() {
  return Guarded([] { return Camera().Stop(); });
}

ORVEX_EXPORT int DSCameraUnInit() {
  return Guarded([] {
    // A dialog on the camera ends with it.
    video_device::EndCameraDialogs();
    return Camera().UnInit();
  });
}

ORVEX_EXPORT int DSCameraGetImageSize(int* width, int* height) {
  return Guarded([&] { return Camera().GetImageSize(width, height); });
}

ORVEX_EXPORT int DSGrabFrame(unsigned char* buffer) {
  return Guarded([&] { return Camera().GrabFrame(buffer); });
}

ORVEX_EXPORT int DSCameraImageSave(unsigned char* pixels, int type, int width, int height,
                                   const char* path) {
  return Guarded(
      [&] { return video_device::SaveCameraImage(pixels, type, width, height, path) ? 1 : 0; });
}

ORVEX_EXPORT int DSResolution() {
  return Guarded([] { return video_device::RunResolutionDialog(Camera()); });
}

ORVEX_EXPORT int DSProperty() {
  return Guarded([] { return video_device::RunPropertyDialog(Camera()); });
}
