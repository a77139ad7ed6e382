// The exports that detect, report, choose and describe the current camera.
#include "camera_api/camera_type_table.h"
#include "camera_api/current_camera_id.h"
#include "camera_api/export_guard.h"
#include "camera_api/qvvcamera.h"
#include "camera_api/resolution_combo.h"
#include "camera_api/usb_camera_probe.h"
#include "camera_api/usb_device_list.h"
#include "camera_api/video_input_devices.h"

using camera_api::CurrentCameraId;
using camera_api::FindCameraType;
using camera_api::GuardedExport;
using camera_api::kNotServed;

namespace {

constexpr const char* kUnknownDeviceName = "Unknow Device";

}  // namespace

ORVEX_EXPORT int QvVCamera_ReflashCamera() {
  // A detection that fails part-way keeps the current id.
  return GuardedExport(kNotServed, [] {
    const auto source = camera_api::MakeSystemUsbDeviceSource();
    camera_api::CUsbCameraProbe probe(*source);
    CurrentCameraId = probe.Detect();
    return 1;
  });
}

ORVEX_EXPORT int QvVCamera_SetCamera(int id) {
  return GuardedExport(kNotServed, [id] {
    CurrentCameraId = id;
    return 1;
  });
}

ORVEX_EXPORT CameraIdInfo QvVCameraGetCameraID() {
  constexpr CameraIdInfo kNoCameraInfo{0, camera_api::kNoCamera, kUnknownDeviceName};
  return GuardedExport(kNoCameraInfo, [&] {
    const int id = CurrentCameraId;
    const camera_api::CameraType* row = FindCameraType(id);
    if (row == nullptr || !row->HasModel()) {
      // From here on every export answers as for no camera, until the next
      // detection or choice.
      CurrentCameraId = camera_api::kNoCamera;
      return kNoCameraInfo;
    }
    return CameraIdInfo{0, id, row->display_name};
  });
}

ORVEX_EXPORT int QvVCamera_Registerpixel(HWND combo_box) {
  // Listing the video devices reads the file system and may fail there.
  return GuardedExport(kNotServed, [&] {
    const auto devices = camera_api::MakeSystemVideoInputDevices();
    camera_api::FillResolutionCombo(combo_box, CurrentCameraId, *devices);
    return 1;
  });
}

ORVEX_EXPORT unsigned char QvVCameraDecodeType() {
  const unsigned char none = camera_api::BAYER_NONE;
  return GuardedExport(none, [] {
    const camera_api::CameraType* row = FindCameraType(CurrentCameraId);
    return row != nullptr ? row->bayer : camera_api::BAYER_NONE;
  });
}

ORVEX_EXPORT int QvVCameraFlip() {
  return GuardedExport(0, [] {
    const camera_api::CameraType* row = FindCameraType(CurrentCameraId);
    return row != nullptr && row->flip ? 1 : 0;
  });
}
