// Parameter teams: the controller's settings to and from the registry.
#include <algorithm>

#include "drivers/common/camera_controller.h"
#include "drivers/common/parameter_team.h"

namespace drivers {
namespace {

// A stored target outside the automatic exposure's range (written by hand or
// by an older program) is clamped as SetAeTarget clamps.
std::uint8_t StoredAeTarget(int value) {
  return static_cast<std::uint8_t>(
      std::clamp(value & 0xFF, CAutoExposure::kMinTarget, CAutoExposure::kMaxTarget));
}

}  // namespace

int CCameraController::SaveParameter(int team) {
  if (!device_)
    return kResultFailed;
  CCameraDevice& d = *device_;
  TeamSaveResult saved;
  if (model_.IsCcd()) {
    CcdTeam values;
    values.gamma = d.GetGamma();
    values.contrast = d.GetContrast();
    values.horz = d.GetHorizontalMirror() ? 1 : 0;
    values.vert = d.GetVerticalMirror() ? 1 : 0;
    values.analog_gain = d.GetAnalogGain();
    values.exposure = static_cast<int>(d.GetExposure());
    values.frame_speed = d.GetFrameSpeed();
    values.data_wide = d.GetDataWidth();
    values.black_level = d.GetBlackLevel();
    values.ae_target = ae_target_;
    values.ae_state = ae_state_;
    saved = SaveCcdTeam(registry_key_, team, values);
  } else {
    CmosTeam values;
    int red = 64, green = 64, blue = 64;
    d.GetGains(&red, &green, &blue);
    values.r_gain = red;
    values.g_gain = green;
    values.b_gain = blue;
    values.gamma = d.GetGamma();
    values.contrast = d.GetContrast();
    values.saturation = saturation_;
    values.horz = d.GetHorizontalMirror() ? 1 : 0;
    values.vert = d.GetVerticalMirror() ? 1 : 0;
    values.analog_gain = d.GetAnalogGain();
    values.exposure = static_cast<int>(d.GetExposure());
    values.row_time = d.GetRowTime();
    values.frame_speed = d.GetFrameSpeed();
    values.ae_target = ae_target_;
    values.ae_state = ae_state_;
    values.mono = monochrome_;
    values.enhance = color_enhancement_;
    values.mode_subsample = subsample_mode_;
    saved = SaveCmosTeam(registry_key_, team, values);
  }
  // A team whose key could not even be made is not current; one that exists
  // is, even when some of its values could not be written. Either way the
  // caller learns that the settings are not safely stored.
  if (saved == TeamSaveResult::kNoKey)
    return kResultWriteFailed;
  current_team_ = static_cast<std::uint8_t>(team & 0xFF);
  return saved == TeamSaveResult::kSaved ? kResultDone : kResultWriteFailed;
}

int CCameraController::ReadParameter(int team) {
  if (!device_)
    return kResultFailed;
  CCameraDevice& d = *device_;
  if (model_.IsCcd()) {
    const std::optional<CcdTeam> values = ReadCcdTeam(registry_key_, team);
    if (!values)
      return kResultDone;
    if (values->gamma)
      d.SetGamma(*values->gamma);
    if (values->contrast)
      d.SetContrast(*values->contrast);
    if (values->horz)
      d.SetHorizontalMirror(*values->horz != 0);
    if (values->vert)
      d.SetVerticalMirror(*values->vert != 0);
    if (values->frame_speed)
      d.SetFrameSpeed(*values->frame_speed);
    if (values->analog_gain)
      d.SetAnalogGain(*values->analog_gain);
    if (values->data_wide)
      d.SetDataWidth(*values->data_wide);
    if (values->black_level)
      d.SetBlackLevel(*values->black_level);
    if (values->exposure) {
      d.SetExposure(static_cast<std::uint32_t>(*values->exposure));
      last_exposure_rows_ = static_cast<std::uint32_t>(*values->exposure);
    }
    if (values->ae_target)
      ae_target_ = StoredAeTarget(*values->ae_target);
    if (values->ae_state)
      ae_state_ = *values->ae_state;
  } else {
    const std::optional<CmosTeam> values = ReadCmosTeam(registry_key_, team);
    if (!values)
      return kResultDone;
    // A gain missing from the team keeps the channel's current gain.
    int red = 64, green = 64, blue = 64;
    d.GetGains(&red, &green, &blue);
    d.SetGains(values->r_gain.value_or(red), values->g_gain.value_or(green),
               values->b_gain.value_or(blue));
    if (values->gamma)
      d.SetGamma(*values->gamma);
    if (values->contrast)
      d.SetContrast(*values->contrast);
    if (values->saturation) {
      saturation_ = static_cast<std::uint8_t>(*values->saturation & 0xFF);
      d.SetSaturation(saturation_);
      d.SetPipelineSaturation(saturation_);
    }
    if (values->horz)
      d.SetHorizontalMirror(*values->horz != 0);
    if (values->vert)
      d.SetVerticalMirror(*values->vert != 0);
    if (values->frame_speed)
      d.SetFrameSpeed(*values->frame_speed);
    if (values->analog_gain)
      d.SetAnalogGain(*values->analog_gain);
    if (values->exposure) {
      // The stored exposure time survives another mode or speed. Without the
      // row time it was saved at, the rows are taken as they are rather than
      // as rows of no time at all.
      auto rows = static_cast<std::uint32_t>(*values->exposure);
      if (values->row_time && *values->row_time > 0.0)
        rows = RescaleExposureRows(rows, *values->row_time, d.GetRowTime());
      d.SetExposure(rows);
    }
    if (values->mono)
      monochrome_ = *values->mono;
    if (values->enhance)
      color_enhancement_ = *values->enhance;
    if (values->ae_state)
      ae_state_ = *values->ae_state;
    if (values->ae_target)
      ae_target_ = StoredAeTarget(*values->ae_target);
    if (color_enhancement_ == 0)
      d.SetPipelineSaturation(128);
    if (monochrome_ != 0)
      d.SetPipelineSaturation(0);
    if (values->mode_subsample) {
      subsample_mode_ = static_cast<std::uint8_t>(*values->mode_subsample & 0xFF);
      d.SetSubsample(subsample_mode_);
    }
  }
  current_team_ = static_cast<std::uint8_t>(team & 0xFF);
  return kResultDone;
}

int CCameraController::GetCurrentParameterTeam(BYTE* team) {
  if (!device_)
    return kResultFailed;
  const BYTE stored = ReadCurrentParameterTeam(registry_key_, model_.team_root);
  if (team != nullptr)
    *team = stored;
  return kResultDone;
}

}  // namespace drivers
