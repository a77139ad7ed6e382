/*
 * Keeps a working copy of the camera's controls beside a list of their opening values, matched by
 * index. Each change goes to the camera first and into the copy only once accepted, so the copy
 * can be compared to skip needless writes.
 */
#include "video_device/camera_properties.h"

#include <cstring>
#include <string>

#include "platform/report.h"

namespace video_device {

CameraProperties::CameraProperties(DsCamera& camera)
    : camera_(camera), controls_(camera.Controls()) {
  for (const CameraControl& control : controls_)
    opening_values_.push_back(control.value);
}

// Expects a valid index; Set checks it for outside callers, and the loops below stay in range.
bool CameraProperties::SetTo(std::size_t index, std::int32_t value) {
  CameraControl& control = controls_[index];
  if (const int error = camera_.SetControl(control.id, value); error != 0) {
    platform::Report("Can't set " + control.name + ": " + std::strerror(error),
                     platform::ReportKind::kMessageBox);
    return false;
  }
  control.value = value;
  return true;
}

bool CameraProperties::Set(std::size_t index, std::int32_t value) {
  if (index >= controls_.size())
    return false;
  return SetTo(index, value);
}

bool CameraProperties::RestoreDefaults() {
  bool all = true;
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    // SetTo stands before "&& all" so that one refusal doesn't stop the remaining controls from
    // being tried.
    if (controls_[i].value != controls_[i].default_value)
      all = SetTo(i, controls_[i].default_value) && all;
  }
  return all;
}

bool CameraProperties::Revert() {
  bool all = true;
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    if (controls_[i].value != opening_values_[i])
      all = SetTo(i, opening_values_[i]) && all;
  }
  return all;
}

}  // namespace video_device
