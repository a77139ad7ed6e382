// Setting operations: most forward to the device; these keep the rules that
// sit above it (speed changes that keep the exposure time, the levels pair,
// the colour switches of the CMOS model).
#include <algorithm>
#include <cstring>

#include "drivers/common/camera_controller.h"
#include "platform/clock.h"

namespace drivers {
namespace {

constexpr int kAeReferenceGain = 270;
constexpr int kAeTargetMin = 40, kAeTargetMax = 200;
constexpr int kCmosGainOffset = 15;
constexpr int kNeutralSaturation = 128;
constexpr double kLongExposureUs = 3000000.0;
constexpr std::uint64_t kRestartPauseMs = 50;
constexpr int kWhiteBalanceWaits = 10;
constexpr std::uint64_t kWhiteBalanceWaitMs = 100;

}  // namespace

#define REQUIRE_DEVICE() \
  if (!device_)          \
  return kResultFailed

int CCameraController::SetAeState(int on) {
  REQUIRE_DEVICE();
  if (model_.IsCcd() && on != 0) {
    // The automatic exposure folds the gain back to this reference.
    device_->SetAnalogGain(kAeReferenceGain);
    auto_exposure_.SetReferenceGain(device_->GetAnalogGain());
  }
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
  if (model_.IsCcd()) {
    device_->SetExposure(rows);
    frame_seen_ = 0;
  } else if (rows != device_->GetExposure()) {
    device_->SetExposure(rows);
  }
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
  if (model_.IsCcd()) {
    device_->SetAnalogGain(gain & 0xFFFF);
  } else {
    device_->SetAnalogGain((gain + kCmosGainOffset) & 0xFF);
  }
  return kResultDone;
}

int CCameraController::GetAnalogGain(WORD* gain) {
  REQUIRE_DEVICE();
  const int code = device_->GetAnalogGain();
  int value = code;
  if (!model_.IsCcd())
    value = code > kCmosGainOffset ? code - kCmosGainOffset : 1;
  if (gain != nullptr)
    *gain = static_cast<WORD>(value);
  return kResultDone;
}

int CCameraController::SetFrameSpeed(int speed) {
  REQUIRE_DEVICE();
  if (!model_.IsCcd() && speed == device_->GetFrameSpeed())
    return kResultDone;
  // The rows are rescaled so that the exposure time stays what it was.
  const double rows = device_->GetExposure();
  const double before = device_->GetRowTime();
  device_->SetFrameSpeed(speed);
  const double now = device_->GetRowTime();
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
  if (auto_levels_ != 0)
    return kResultDone;
  if (low > 254)
    low = 255;
  if (high > 254)
    high = 255;
  if (high < low)
    return kResultLevelsReversed;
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
  std::memcpy(counts, levels_histogram_.data(), sizeof(int) * levels_histogram_.size());
  return kResultDone;
}

int CCameraController::SetBlackLevel(int level) {
  REQUIRE_DEVICE();
  device_->SetBlackLevel(level);
  return kResultDone;
}

int CCameraController::GetBlackLevel(int* level) {
  REQUIRE_DEVICE();
  if (level != nullptr)
    *level = device_->GetBlackLevel();
  return kResultDone;
}

int CCameraController::SetDataWide(int wide) {
  REQUIRE_DEVICE();
  device_->SetDataWidth(wide != 0 ? 2 : 1);
  return kResultDone;
}

int CCameraController::GetDataWide(int* wide) {
  REQUIRE_DEVICE();
  if (wide != nullptr)
    *wide = device_->GetDataWidth() == 2 ? 1 : 0;
  return kResultDone;
}

int CCameraController::RestartLongExposure(int restart) {
  REQUIRE_DEVICE();
  if (restart == 0 || run_state_ != kPlaying) {
    device_->AbortExposure();
    return kResultDone;
  }
  const double exposure_us = static_cast<double>(last_exposure_rows_) * device_->GetRowTime();
  if (exposure_us > kLongExposureUs || frame_seen_ == 0) {
    Stop();
    platform::CurrentClock().SleepMs(kRestartPauseMs);
    Play();
  }
  return kResultDone;
}

int CCameraController::SetAWBState(int on) {
  REQUIRE_DEVICE();
  device_->SetWhiteBalanceRequest(on != 0);
  return kResultDone;
}

int CCameraController::GetAWBState(int* pending) {
  REQUIRE_DEVICE();
  if (pending != nullptr)
    *pending = device_->GetWhiteBalanceRequest() ? 1 : 0;
  return kResultDone;
}

int CCameraController::GetAWBStateResult(int* pending, int* result) {
  REQUIRE_DEVICE();
  if (pending != nullptr)
    *pending = awb_request_;
  if (result != nullptr)
    *result = awb_result_;
  return kResultDone;
}

int CCameraController::SetGain(WORD red, WORD green, WORD blue) {
  REQUIRE_DEVICE();
  device_->SetGains(red, green, blue);
  return kResultDone;
}

int CCameraController::GetGain(int* red, int* green, int* blue) {
  REQUIRE_DEVICE();
  // A white balance in progress changes the gains: wait a little for it.
  for (int i = 0; i < kWhiteBalanceWaits && device_->GetWhiteBalanceRequest(); ++i) {
    platform::CurrentClock().SleepMs(kWhiteBalanceWaitMs);
  }
  int r = 0, g = 0, b = 0;
  device_->GetGains(&r, &g, &b);
  if (red != nullptr)
    *red = r;
  if (green != nullptr)
    *green = g;
  if (blue != nullptr)
    *blue = b;
  return kResultDone;
}

void CCameraController::ApplyPipelineSaturation() {
  if (monochrome_ != 0) {
    device_->SetPipelineSaturation(0);
  } else {
    device_->SetPipelineSaturation(color_enhancement_ != 0 ? saturation_.load()
                                                           : kNeutralSaturation);
  }
}

int CCameraController::SetSaturation(int saturation) {
  REQUIRE_DEVICE();
  saturation_ = static_cast<std::uint8_t>(saturation & 0xFF);
  device_->SetSaturation(saturation_);
  if (color_enhancement_ != 0 && monochrome_ == 0)
    device_->SetPipelineSaturation(saturation_);
  return kResultDone;
}

int CCameraController::GetSaturation(BYTE* saturation) {
  REQUIRE_DEVICE();
  if (saturation != nullptr)
    *saturation = saturation_;
  return kResultDone;
}

int CCameraController::SetColorEnhancement(int on) {
  REQUIRE_DEVICE();
  color_enhancement_ = on;
  if (monochrome_ == 0)
    ApplyPipelineSaturation();
  return kResultDone;
}

int CCameraController::GetColorEnhancement(int* on) {
  REQUIRE_DEVICE();
  if (on != nullptr)
    *on = color_enhancement_;
  return kResultDone;
}

int CCameraController::SetMonochrome(int on) {
  REQUIRE_DEVICE();
  monochrome_ = on;
  ApplyPipelineSaturation();
  return kResultDone;
}

int CCameraController::GetMonochrome(int* on) {
  REQUIRE_DEVICE();
  if (on != nullptr)
    *on = monochrome_;
  return kResultDone;
}

#undef REQUIRE_DEVICE

}  // namespace drivers
