// What the property dialog shows and does, without the dialog: the camera's
// settings with the values they had when the dialog opened. Every change goes
// to the camera at once; "Default" sets every setting to its default, and
// cancelling puts back the values of the opening.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "video_device/camera_control.h"
#include "video_device/ds_camera.h"

namespace video_device {

class CameraProperties {
 public:
  explicit CameraProperties(DsCamera& camera);

  const std::vector<CameraControl>& Controls() const { return controls_; }
  // Sets control `index` on the camera. When the camera refuses, the user is
  // told, the shown value stays the camera's and the result is false.
  bool Set(std::size_t index, std::int32_t value);
  // Every control to its default; false when any was refused.
  bool RestoreDefaults();
  // Every control the dialog changed back to its value at the opening.
  bool Revert();

 private:
  bool SetTo(std::size_t index, std::int32_t value);

  DsCamera& camera_;
  std::vector<CameraControl> controls_;
  std::vector<std::int32_t> opening_values_;
};

}  // namespace video_device
