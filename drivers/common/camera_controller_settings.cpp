// Setting operations: most forward to the device; these keep the rules that
// sit above it (speed changes that keep the exposure time, the levels pair),
// and ask the model where the models take a setting differently.
#include <algorithm>
#include <cstring>

#include "drivers/common/camera_controller.h"

namespace drivers {
namespace {

// The same limits that StoredAeTarget applies to a target read from a parameter team, so both ways
// in give the same range.
constexpr int kAeTargetMin = CAutoExposure::kMinTarget, kAeTargetMax = CAutoExposure::kMaxTarget;

}  // namespace

// Returns from the enclosing function, so it goes first in each operation, before any lock is
// taken or device_ is used. The pointer is set only between Init and UnInit.
#define REQUIRE_DEVICE() \
  if (!device_)          \
  return kResultFailed

int CCameraController::SetAeState(int on) {
  REQUIRE_DEVICE();
  std::lock_guard lock(ae_mutex_);
  // The model's hook runs before the state is set and under the same lock, so a step that takes
  // ae_mutex_ never finds the state newly on with the hook still to run.
  if (on != 0)
    model_->OnAutoExposureOn();
  ae_state_ = on;
  return kResultDone;
}

int CCameraController::GetAeState(int* on) {
  REQUIRE_DEVICE();
  if (on != nullptr)
    *on = ae_state_;
  return kResultDone;
}

int CCameraController::SetAeTarget(int target) {
  REQUIRE_DEVICE();
  // The mask comes before the clamp, so a large number wraps instead of stopping at the maximum:
  // 300 becomes 44, and only then is it held to the range.
  ae_target_ = static_cast<std::uint8_t>(std::clamp(target & 0xFF, kAeTargetMin, kAeTargetMax));
  return kResultDone;
}

int CCameraController::GetAeTarget(BYTE* target) {
  REQUIRE_DEVICE();
  if (target != nullptr)
    *target = ae_target_;
  return kResultDone;
}

int CCameraController::SetExposureTime(std::uint32_t rows) {
  REQUIRE_DEVICE();
  model_->SetExposureRows(rows);
  return kResultDone;
}

int CCameraController::GetExposureTime(std::uint32_t* rows) {
  REQUIRE_DEVICE();
  if (rows != nullptr)
    *rows = device_->GetExposure();
  return kResultDone;
}

int CCameraController::GetRowTime(float* microseconds) {
  REQUIRE_DEVICE();
  if (microseconds != nullptr)
    *microseconds = device_->GetRowTime();
  return kResultDone;
}

int CCameraController::SetAnalogGain(int gain) {
  REQUIRE_DEVICE();
  device_->SetAnalogGain(model_->GainCode(gain));
  return kResultDone;
}

int CCameraController::GetAnalogGain(WORD* gain) {
  REQUIRE_DEVICE();
  // Worked back from the device's current gain code, not remembered from SetAnalogGain.
  const int value = model_->GainFromCode(device_->GetAnalogGain());
  if (gain != nullptr)
    *gain = static_cast<WORD>(value);
  return kResultDone;
}

int CCameraController::SetFrameSpeed(int speed) {
  REQUIRE_DEVICE();
  if (!model_->ResendsSameSpeed() && speed == device_->GetFrameSpeed())
    return kResultDone;
  // The rows are rescaled so that the exposure time stays what it was.
  const double rows = device_->GetExposure();
  // Must be read before SetFrameSpeed, since the device reports the row time of its current speed.
  const double before = device_->GetRowTime();
  device_->SetFrameSpeed(speed);
  const double now = device_->GetRowTime();
  // Adding now - 1 before the division rounds up when the row times are whole numbers: 100 rows at
  // 50 us, sent to a 30 us speed, give (30 + 5000 - 1) / 30 = 167.6, cut to 167 rows. An unchanged
  // row time of 1 us or more gives the same rows back. The row time must be above zero.
  device_->SetExposure(static_cast<std::uint32_t>((now + before * rows - 1.0) / now));
  return kResultDone;
}

int CCameraController::GetFrameSpeed(BYTE* speed) {
  REQUIRE_DEVICE();
  if (speed != nullptr)
    *speed = static_cast<BYTE>(device_->GetFrameSpeed());
  return kResultDone;
}

int CCameraController::SetMirror(int axis, int on) {
  REQUIRE_DEVICE();
  // Axis 0 is horizontal and 1 vertical; another value changes nothing and still returns
  // kResultDone.
  if (axis == 0)
    device_->SetHorizontalMirror(on != 0);
  if (axis == 1)
    device_->SetVerticalMirror(on != 0);
  return kResultDone;
}

int CCameraController::GetMirror(int axis, int* on) {
  REQUIRE_DEVICE();
  if (on == nullptr)
    return kResultDone;
  // For an axis other than 0 or 1 the caller's variable keeps its old value.
  if (axis == 0)
    *on = device_->GetHorizontalMirror() ? 1 : 0;
  if (axis == 1)
    *on = device_->GetVerticalMirror() ? 1 : 0;
  return kResultDone;
}

int CCameraController::SetGamma(int gamma) {
  REQUIRE_DEVICE();
  device_->SetGamma(gamma);
  return kResultDone;
}

int CCameraController::GetGamma(BYTE* gamma) {
  REQUIRE_DEVICE();
  if (gamma != nullptr)
    *gamma = static_cast<BYTE>(device_->GetGamma());
  return kResultDone;
}

int CCameraController::SetContrast(int contrast) {
  REQUIRE_DEVICE();
  // Keeps the low byte without clamping, so 256 becomes 0.
  device_->SetContrast(contrast & 0xFF);
  return kResultDone;
}

int CCameraController::GetContrast(BYTE* contrast) {
  REQUIRE_DEVICE();
  if (contrast != nullptr)
    *contrast = static_cast<BYTE>(device_->GetContrast());
  return kResultDone;
}

int CCameraController::SetVideoMessage(int message) {
  REQUIRE_DEVICE();
  video_message_ = message;
  return kResultDone;
}

int CCameraController::DisplayEnable(int on) {
  REQUIRE_DEVICE();
  display_enable_ = on;
  return kResultDone;
}

int CCameraController::CalcFlatFielding() {
  REQUIRE_DEVICE();
  // Only raises the request; nothing is calculated in this call. Callers follow the progress
  // through GetCalcFlatFieldingState.
  flat_field_requested_ = 1;
  return kResultDone;
}

int CCameraController::GetCalcFlatFieldingState(int* requested, int* done) {
  REQUIRE_DEVICE();
  if (requested != nullptr)
    *requested = flat_field_requested_;
  if (done != nullptr)
    *done = flat_field_done_;
  return kResultDone;
}

int CCameraController::SetFlatFieldingState(int on) {
  REQUIRE_DEVICE();
  flat_field_enabled_ = on;
  return kResultDone;
}

int CCameraController::GetFlatFieldingState(int* on) {
  REQUIRE_DEVICE();
  if (on != nullptr)
    *on = flat_field_enabled_;
  return kResultDone;
}

int CCameraController::SetLevelsValues(int low, int high) {
  REQUIRE_DEVICE();
  // With automatic levels on, the pair is ignored although the result says done;
  // SetAutoLevelsState(0) has to come first for it to be stored.
  if (auto_levels_ != 0)
    return kResultDone;
  if (low > 254)
    low = 255;
  if (high > 254)
    high = 255;
  // Compared after the limiting above: 300 and 260 both become 255 and pass, as equal values are
  // allowed. A reversed pair leaves the stored one untouched.
  if (high < low)
    return kResultLevelsReversed;
  // Both values change under one lock, so GetLevelsValues never returns a low from one call with a
  // high from another.
  std::lock_guard lock(levels_mutex_);
  levels_low_ = low;
  levels_high_ = high;
  return kResultDone;
}

int CCameraController::GetLevelsValues(int* low, int* high) {
  REQUIRE_DEVICE();
  std::lock_guard lock(levels_mutex_);
  if (low != nullptr)
    *low = levels_low_;
  if (high != nullptr)
    *high = levels_high_;
  return kResultDone;
}

int CCameraController::SetAutoLevelsState(int on) {
  REQUIRE_DEVICE();
  // Leaves the stored pair as it is; only the switch changes here.
  auto_levels_ = on;
  return kResultDone;
}

int CCameraController::GetAutoLevelsState(int* on) {
  REQUIRE_DEVICE();
  if (on != nullptr)
    *on = auto_levels_;
  return kResultDone;
}

int CCameraController::GetLevelsCounts(int* counts) {
  REQUIRE_DEVICE();
  if (counts == nullptr)
    return kResultDone;
  std::lock_guard lock(levels_mutex_);
  // The caller's array must have room for all 256 counts, as no size is passed in.
  std::memcpy(counts, levels_histogram_.data(), sizeof(int) * levels_histogram_.size());
  return kResultDone;
}

#undef REQUIRE_DEVICE

}  // namespace drivers
