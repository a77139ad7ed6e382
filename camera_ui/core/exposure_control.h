// How a USB camera window changes its exposure, without widgets: the value
// of WM_SET_EXPOSURE converted and sent per camera model (directly, or with
// the preview's threads paused), the speed mode following the exposure, the
// frame exposed with the old setting dropped, a long exposure cut short by
// restarting the threads, the resulting state read back into the record and
// saved in the camera's parameter team 0; and the camera calls that carry
// out a step of the software auto exposure.
//
// It works on the frame's record, the camera library and the preview's
// threads, all of which outlive it. User-interface thread only (the threads
// it pauses and restarts are the preview's).
#pragma once

#include <cstdint>

#include "camera_ui/core/camera_param.h"

namespace camera_ui {

class CameraCalls;
class PreviewPipeline;

// The sensor speed mode for an exposure: 0 below 100 ms, 1 up to 249 ms, 2
// from 250 ms.
std::uint8_t SpeedModeOfExposure(unsigned ms);

class ExposureControl {
 public:
  ExposureControl(CameraParam& param, CameraCalls& calls, PreviewPipeline& pipeline);

  // WM_SET_EXPOSURE: value in ms, or a step index in long-exposure mode. The
  // value last sent is not sent again.
  void SetExposure(unsigned value);

  // Sets ms on the camera, with the speed mode when auto_speed; the next
  // frame is dropped, and a running exposure above three seconds is cut by
  // restarting the preview's threads.
  void ApplyExposure(bool auto_speed, unsigned ms);

  // The camera's auto-exposure state (unless the program runs its own),
  // exposure and analog gain into the record.
  void ReadExposureState();

  // One step of the software auto exposure for a frame's brightness: 0 when
  // settled, 1 when a new gain and exposure were sent to the camera.
  int SoftwareAutoExposure(int brightness);

 private:
  void FollowSpeedMode(unsigned ms);

  CameraParam& param_;
  CameraCalls& calls_;
  PreviewPipeline& pipeline_;
};

}  // namespace camera_ui
