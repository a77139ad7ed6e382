// Writes one snapshot of the video-device camera window: the newest frame
// (its crop when one is active) through the video-device library, at once:
// the device has no exposure to wait out.
#pragma once

#include "camera_ui/capture/snapshot_camera.h"

namespace camera_ui {

class DSCameraCalls;
class DSPreviewGrabber;

class DSSnapshotSaver final : public SnapshotCamera {
 public:
  // The calls and the grabber outlive the saver.
  DSSnapshotSaver(DSCameraCalls& calls, DSPreviewGrabber& grabber)
      : calls_(calls), grabber_(grabber) {}

  ShotWait PrepareShot(const CameraParam&) override {
    ShotWait wait;
    wait.at_once = true;
    return wait;
  }
  SnapshotOutcome Save(const std::string& path, const CameraParam& param) override;

 private:
  DSCameraCalls& calls_;
  DSPreviewGrabber& grabber_;
};

}  // namespace camera_ui
