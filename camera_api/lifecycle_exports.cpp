// The exports that open and close the current camera, read, decode and capture
// its frames, save frames the host holds, and switch negative images. Each
// reads the current id once and calls that id's driver in the form its model
// takes; ids without a model answer 0 and call nothing. Id 0 (any video
// capture device) is driven by the video-device back end for Init, UnInit,
// Play, Stop and CaptureFile.
#include <cstddef>
#include <utility>

#include "camera_api/camera_id_set.h"
#include "camera_api/camera_type_table.h"
#include "camera_api/current_camera_id.h"
#include "camera_api/directshow_backend.h"
#include "camera_api/driver_loader.h"
#include "camera_api/export_guard.h"
#include "camera_api/frame_callback.h"
#include "camera_api/frame_save.h"
#include "camera_api/qvvcamera.h"

using camera_api::CameraIdSet;
using camera_api::CurrentCameraId;
using camera_api::Dispatch;
using camera_api::DriverBinding;
using camera_api::DriverFor;
using camera_api::GuardedExport;
using camera_api::kDriverDone;
using camera_api::kModelIds;
using camera_api::kVideoDeviceCameraId;

namespace {

// Init takes a trailing fixed 1 or 0 on these older models.
constexpr CameraIdSet kInitWithFlag1{1, 3, 4, 8, 18, 21, 26};
constexpr CameraIdSet kInitWithFlag0{10, 12, 13};
constexpr int kRoiCameraId = 14;  // starts on a region of interest
constexpr int kFlagBeforeNotifyCameraId = 27;
constexpr int kNoCallbackCameraId = 29;
constexpr int kLongExposureCameraId = 17;  // Play switches long-exposure power on

// The region id 14 starts on: x, y, width, height.
constexpr int kRoiX = 624, kRoiY = 100, kRoiWidth = 800, kRoiHeight = 500;

// Decode takes a fifth argument (run the live steps, such as auto exposure).
constexpr CameraIdSet kDecodeLive{30, 34, 35, 36, 37};
constexpr int kLiveSteps = 1;

constexpr CameraIdSet kCaptureWithMode{1, 28, 30, 31, 34, 35};
constexpr CameraIdSet kCaptureWithByteMode{3, 4, 27};
constexpr int kCaptureModeZeroCameraId = 25;

constexpr int kNoRgb24CameraId = 28;
constexpr CameraIdSet kImageDataRaw{1, 3, 4, 27, 30, 34};
constexpr CameraIdSet kImageDataRgb24{32, 33, 37};

// The one driver that hands the callback 48-bit frames, while its samples are
// 16-bit.
constexpr int kWideFrameCameraId = 36;
constexpr std::size_t kNarrowPixelBytes = 3;
constexpr std::size_t kWidePixelBytes = 6;

// Id 0 is served inside this library by the video-device back end, guarded
// like every other export.
template <typename Body>
int OnVideoDevice(Body&& body) noexcept {
  return GuardedExport(camera_api::kNotServed, std::forward<Body>(body));
}

}  // namespace

namespace camera_api {

std::atomic<int> NegativeImageFlag{0};

int InvertFrameCallback(unsigned char* frame) noexcept {
  if (NegativeImageFlag.load(std::memory_order_relaxed) == 0 || frame == nullptr)
    return 1;
  // The driver calls this from its decoding: nothing may be thrown back at it.
  return GuardedExport(1, [&] {
    const int id = CurrentCameraId;
    int width = 0;
    int height = 0;
    // Runs inside the driver's Decode: the drivers answer GetImageSize without
    // the lock Decode holds.
    QvVCameraGetImageSize(&width, &height);
    if (width <= 0 || height <= 0)
      return 1;
    std::size_t pixel_bytes = kNarrowPixelBytes;
    if (id == kWideFrameCameraId) {
      int wide = 0;
      if (DriverFor(id).GetDataWide(&wide) == kDriverDone && wide != 0)
        pixel_bytes = kWidePixelBytes;
    }
    const std::size_t bytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * pixel_bytes;
    for (std::size_t i = 0; i < bytes; ++i)
      frame[i] = static_cast<unsigned char>(255 - frame[i]);
    return 1;
  });
}

}  // namespace camera_api

using camera_api::InvertFrameCallback;

ORVEX_EXPORT int QvVCameraInit(BYTE mode, HWND display, HWND notify) {
  // The video-device back end numbers its devices after "Support Camera",
  // entry 0 of the resolution list: mode 0 becomes index 255, no device.
  if (CurrentCameraId == kVideoDeviceCameraId)
    return OnVideoDevice(
        [&] { return camera_api::DirectShowInit(display, static_cast<BYTE>(mode - 1), notify); });
  return Dispatch(kModelIds, [&](const DriverBinding& driver, int id) {
    if (kInitWithFlag1.Contains(id))
      return driver.InitWithFlag(&InvertFrameCallback, mode, display, notify, 1);
    if (kInitWithFlag0.Contains(id))
      return driver.InitWithFlag(&InvertFrameCallback, mode, display, notify, 0);
    if (id == kFlagBeforeNotifyCameraId)
      return driver.InitFlagBeforeNotify(&InvertFrameCallback, mode, display, 1, notify);
    if (id == kNoCallbackCameraId)
      return driver.InitWithoutCallback(mode, display, notify);
    if (id == kRoiCameraId)
      driver.SetROI(kRoiX, kRoiY, kRoiWidth, kRoiHeight);
    return driver.Init(&InvertFrameCallback, mode, display, notify);
  });
}

ORVEX_EXPORT int QvVCameraUnInit() {
  if (CurrentCameraId == kVideoDeviceCameraId)
    return OnVideoDevice(&camera_api::DirectShowUnInit);
  return Dispatch(kModelIds, [](const DriverBinding& driver) { return driver.UnInit(); });
}

ORVEX_EXPORT int QvVCameraPlay() {
  if (CurrentCameraId == kVideoDeviceCameraId)
    return OnVideoDevice(&camera_api::DirectShowPlay);
  return Dispatch(kModelIds, [](const DriverBinding& driver, int id) {
    if (id == kLongExposureCameraId)
      driver.SetLongExpPower(1);
    return driver.Play();
  });
}

ORVEX_EXPORT int QvVCameraStop() {
  if (CurrentCameraId == kVideoDeviceCameraId)
    return OnVideoDevice(&camera_api::DirectShowStop);
  return Dispatch(kModelIds, [](const DriverBinding& driver) { return driver.Stop(); });
}

ORVEX_EXPORT int QvVCameraGrabFrame(unsigned char* raw) {
  return Dispatch(kModelIds, [&](const DriverBinding& driver) { return driver.GrabFrame(raw); });
}

ORVEX_EXPORT int QvVCameraDecode(unsigned char* raw, unsigned char* rgb24, int width, int height) {
  return Dispatch(kModelIds, [&](const DriverBinding& driver, int id) {
    if (kDecodeLive.Contains(id))
      return driver.DecodeLive(raw, rgb24, width, height, kLiveSteps);
    return driver.Decode(raw, rgb24, width, height);
  });
}

ORVEX_EXPORT int QvVCameraCaptureFile(const char* base_name, int flags, int resolution) {
  // Id 0 writes one BMP of the next frame, whatever the flags and index ask.
  if (CurrentCameraId == kVideoDeviceCameraId)
    return OnVideoDevice([&] { return camera_api::DirectShowCaptureFile(base_name); });
  return Dispatch(kModelIds, [&](const DriverBinding& driver, int id) {
    if (kCaptureWithMode.Contains(id))
      return driver.CaptureFile(base_name, flags, resolution);
    if (kCaptureWithByteMode.Contains(id))
      return driver.CaptureFileByteMode(base_name, flags, static_cast<unsigned char>(resolution));
    if (id == kCaptureModeZeroCameraId)
      return driver.CaptureFile(base_name, flags, 0);
    return driver.CaptureFileNoMode(base_name, flags);
  });
}

ORVEX_EXPORT int QvVCameraGetImageSize(int* width, int* height) {
  return Dispatch(kModelIds, [&](const DriverBinding& driver) {
    int w = 0;
    int h = 0;
    const int result = driver.GetImageSize(&w, &h);
    if (result == kDriverDone) {
      if (width != nullptr)
        *width = w;
      if (height != nullptr)
        *height = h;
    }
    return result;
  });
}

ORVEX_EXPORT int QvVCameraGetImageDataRGB24(unsigned char* buffer) {
  return Dispatch(kModelIds.Without({kNoRgb24CameraId}),
                  [&](const DriverBinding& driver) { return driver.GetImageDataRGB24(buffer); });
}

ORVEX_EXPORT int QvVCameraGetImageData(unsigned char* buffer) {
  return Dispatch(kImageDataRaw | kImageDataRgb24, [&](const DriverBinding& driver, int id) {
    if (kImageDataRaw.Contains(id))
      return driver.GetImageData(buffer);
    return driver.GetImageDataRGB24(buffer);
  });
}

ORVEX_EXPORT int QvVCameraSave(unsigned type, const char* path, const unsigned char* pixels,
                               int width, int height) {
  return GuardedExport(
      0, [&] { return camera_api::SaveFrame(type, path, pixels, width, height) ? 1 : 0; });
}

ORVEX_EXPORT int QvVCameraWhite2Black(int on) {
  return GuardedExport(0, [on] {
    camera_api::NegativeImageFlag = on;
    return 1;
  });
}
