// Parameter teams: the controller's settings to and from the registry. The
// model writes and applies its own team; the automatic-exposure switch and
// target in it are the controller's.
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
  const TeamSaveResult saved = model_->SaveTeam(registry_key_, team, ae_state_, ae_target_);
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
  const std::optional<AutoExposureTeamValues> ae = model_->ReadTeam(registry_key_, team);
  if (!ae)
    return kResultDone;
  if (ae->target)
    ae_target_ = StoredAeTarget(*ae->target);
  if (ae->state) {
    std::lock_guard lock(ae_mutex_);
    ae_state_ = *ae->state;
  }
  current_team_ = static_cast<std::uint8_t>(team & 0xFF);
  return kResultDone;
}

int CCameraController::GetCurrentParameterTeam(BYTE* team) {
  if (!device_)
    return kResultFailed;
  const BYTE stored = ReadCurrentParameterTeam(registry_key_, driver_.team_root);
  if (team != nullptr)
    *team = stored;
  return kResultDone;
}

}  // namespace drivers
