/*
 * Saves and loads the CCD model's settings as named registry values. One table pairs each value
 * name with its struct member, and both directions use it, so a renamed entry no longer finds
 * values stored under the old name.
 */
#include "drivers/mono_ccd/ccd_team.h"

#include <vector>

namespace drivers {
namespace {

constexpr TeamField<CcdTeam> kCcdFields[] = {
    {"gamma", &CcdTeam::gamma},
    {"contrast", &CcdTeam::contrast},
    {"horz", &CcdTeam::horz},
    {"vert", &CcdTeam::vert},
    {"analogGain", &CcdTeam::analog_gain},
    {"exposure", &CcdTeam::exposure},
    {"frameSpeed", &CcdTeam::frame_speed},
    {"dataWide", &CcdTeam::data_wide},
    {"blackLevel", &CcdTeam::black_level},
    {"aeTarget", &CcdTeam::ae_target},
    {"aeState", &CcdTeam::ae_state},
};

}  // namespace

TeamSaveResult SaveCcdTeam(CRegistryKey& key, int team, const CcdTeam& values) {
  std::vector<TeamValue> named;
  CollectTeamFields(values, kCcdFields, named);
  return SaveTeamValues(key, kCcdTeamRoot, team, named);
}

std::optional<CcdTeam> ReadCcdTeam(CRegistryKey& key, int team) {
  // Only a key that does not open gives nothing; once it is open, a team is returned whatever
  // fields were found.
  if (!OpenTeam(key, kCcdTeamRoot, team))
    return std::nullopt;
  CcdTeam values;
  ReadTeamFields(key, values, kCcdFields);
  key.Close();
  return values;
}

}  // namespace drivers
