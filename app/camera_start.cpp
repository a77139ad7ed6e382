/*
 * Chooses the window for a camera from its id and the long-exposure mode, and words the message
 * for a camera that gets none. These functions keep no state and make no library calls; the caller
 * fetches the id through CameraLibrary, whose implementation here forwards to the linked library.
 */
#include "app/camera_start.h"

#include <algorithm>
#include <array>

namespace {

class QvVCameraLibrary : public CameraLibrary {
 public:
  int ReflashCamera() override { return QvVCamera_ReflashCamera(); }
  CameraIdInfo GetCameraID() override { return QvVCameraGetCameraID(); }
  int SetCamera(int id) override { return QvVCamera_SetCamera(id); }
};

constexpr int kNoCameraIds[] = {-1, 29};
constexpr std::array kLongExposureIds{10, 11, 12, 13, 14, 16, 17, 21, 23, 24, 25, 36, 37};
constexpr int kVideoDeviceId = 0;
constexpr int kLastCameraId = 37;

}  // namespace

std::unique_ptr<CameraLibrary> MakeQvVCameraLibrary() {
  return std::make_unique<QvVCameraLibrary>();
}

bool IsNoCamera(int id) {
  return std::find(std::begin(kNoCameraIds), std::end(kNoCameraIds), id) != std::end(kNoCameraIds);
}

CameraWindowKind CameraWindowFor(bool long_exposure, int id) {
  // Has to come before the range test below: 29 lies between 1 and 37 and would otherwise get the
  // USB window.
  if (IsNoCamera(id))
    return CameraWindowKind::kNone;
  // This branch returns in both cases, so the ordinary rules never apply in long-exposure mode. Id
  // 15 gets the USB window normally but none here, and id 0 loses its video-device window.
  if (long_exposure) {
    return std::find(kLongExposureIds.begin(), kLongExposureIds.end(), id) != kLongExposureIds.end()
               ? CameraWindowKind::kUsb
               : CameraWindowKind::kNone;
  }
  if (id == kVideoDeviceId)
    return CameraWindowKind::kVideoDevice;
  if (id >= 1 && id <= kLastCameraId)
    return CameraWindowKind::kUsb;
  return CameraWindowKind::kNone;
}

std::string NoWindowText(bool long_exposure, const CameraIdInfo& camera) {
  // A std::string cannot be built from a null pointer, so a camera without a name gets a
  // substitute.
  const std::string name =
      "\"" + std::string(camera.name != nullptr ? camera.name : "Unknow Device") + "\"";
  if (long_exposure)
    return "The camera " + name + " has no long-exposure mode; switch Long Exposure off.";
  return "The camera " + name + " (id " + std::to_string(camera.id) +
         ") is not one Orvex can open.";
}
