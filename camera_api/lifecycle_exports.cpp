// The exports that open and close the current camera, read, decode and capture
// its frames, save frames the host holds, and switch negative images. Each
// reads the current id once and calls that id's driver in the form its model
// takes; ids without a model answer 0 and call nothing.
#include <cstddef>

#include "camera_api/camera_id_set.h"
#include "camera_api/current_camera_id.h"
#include "camera_api/driver_loader.h"
#include "camera_api/frame_callback.h"
#include "camera_api/frame_save.h"
#include "camera_api/qvvcamera.h"

using camera_api::CameraIdSet;
using camera_api::CurrentCameraId;
using camera_api::DriverFor;
using camera_api::kModelIds;

namespace {

constexpr int kNoModelResult = 0;
constexpr int kDriverDone = 1;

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

}  // namespace

namespace camera_api {

std::atomic<int> NegativeImageFlag{0};

int InvertFrameCallback(unsigned char* frame) {
  if (NegativeImageFlag.load(std::memory_order_relaxed) == 0 || frame == nullptr)
    return 1;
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
}

}  // namespace camera_api

using camera_api::InvertFrameCallback;

ORVEX_EXPORT int QvVCameraInit(BYTE mode, HWND display, HWND notify) {
  const int id = CurrentCameraId;
  if (!kModelIds.Contains(id))
    return kNoModelResult;
  const camera_api::DriverBinding& driver = DriverFor(id);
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
}

ORVEX_EXPORT int QvVCameraUnInit() {
  const int id = CurrentCameraId;
  return kModelIds.Contains(id) ? DriverFor(id).UnInit() : kNoModelResult;
}

ORVEX_EXPORT int QvVCameraPlay() {
  const int id = CurrentCameraId;
  if (!kModelIds.Contains(id))
    return kNoModelResult;
  const camera_api::DriverBinding& driver = DriverFor(id);
  if (id == kLongExposureCameraId)
    driver.SetLongExpPower(1);
  return driver.Play();
}

ORVEX_EXPORT int QvVCameraStop() {
  const int id = CurrentCameraId;
  return kModelIds.Contains(id) ? DriverFor(id).Stop() : kNoModelResult;
}

ORVEX_EXPORT int QvVCameraGrabFrame(unsigned char* raw) {
  const int id = CurrentCameraId;
  return kModelIds.Contains(id) ? DriverFor(id).GrabFrame(raw) : kNoModelResult;
}

ORVEX_EXPORT int QvVCameraDecode(unsigned char* raw, unsigned char* rgb24, int width, int height) {
  const int id = CurrentCameraId;
  if (!kModelIds.Contains(id))
    return kNoModelResult;
  const camera_api::DriverBinding& driver = DriverFor(id);
  if (kDecodeLive.Contains(id))
    return driver.DecodeLive(raw, rgb24, width, height, kLiveSteps);
  return driver.Decode(raw, rgb24, width, height);
}

ORVEX_EXPORT int QvVCameraCaptureFile(const char* base_name, int flags, int resolution) {
  const int id = CurrentCameraId;
  if (!kModelIds.Contains(id))
    return kNoModelResult;
  const camera_api::DriverBinding& driver = DriverFor(id);
  if (kCaptureWithMode.Contains(id))
    return driver.CaptureFile(base_name, flags, resolution);
  if (kCaptureWithByteMode.Contains(id))
    return driver.CaptureFileByteMode(base_name, flags, static_cast<unsigned char>(resolution));
  if (id == kCaptureModeZeroCameraId)
    return driver.CaptureFile(base_name, flags, 0);
  return driver.CaptureFileNoMode(base_name, flags);
}

ORVEX_EXPORT int QvVCameraGetImageSize(int* width, int* height) {
  const int id = CurrentCameraId;
  if (!kModelIds.Contains(id))
    return kNoModelResult;
  int w = 0;
  int h = 0;
  const int result = DriverFor(id).GetImageSize(&w, &h);
  if (result == kDriverDone) {
    if (width != nullptr)
      *width = w;
    if (height != nullptr)
      *height = h;
  }
  return result;
}

ORVEX_EXPORT int QvVCameraGetImageDataRGB24(unsigned char* buffer) {
  const int id = CurrentCameraId;
  if (!kModelIds.Contains(id) || id == kNoRgb24CameraId)
    return kNoModelResult;
  return DriverFor(id).GetImageDataRGB24(buffer);
}

ORVEX_EXPORT int QvVCameraGetImageData(unsigned char* buffer) {
  const int id = CurrentCameraId;
  if (kImageDataRaw.Contains(id))
    return DriverFor(id).GetImageData(buffer);
  if (kImageDataRgb24.Contains(id))
    return DriverFor(id).GetImageDataRGB24(buffer);
  return kNoModelResult;
}

ORVEX_EXPORT int QvVCameraSave(unsigned type, const char* path, const unsigned char* pixels,
                               int width, int height) {
  return camera_api::SaveFrame(type, path, pixels, width, height) ? 1 : 0;
}

ORVEX_EXPORT int QvVCameraWhite2Black(int on) {
  camera_api::NegativeImageFlag = on;
  return 1;
}
