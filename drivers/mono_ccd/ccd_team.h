// The monochrome CCD model's parameter team: its registry key and the values
// it holds, in the order they are written.
#pragma once

#include <optional>
#include <string_view>

#include "drivers/common/parameter_team.h"

namespace drivers {

inline constexpr std::string_view kCcdTeamRoot = "Software\\QUORVEL\\CCDXomII";

struct CcdTeam {
  std::optional<int> gamma;  // 20..150
  std::optional<int> contrast;
  std::optional<int> horz;         // horizontal mirror, 0 or 1
  std::optional<int> vert;         // vertical mirror, 0 or 1
  std::optional<int> analog_gain;  // gain code 1..1023
  std::optional<int> exposure;     // sensor rows
  std::optional<int> frame_speed;  // 1..5
  std::optional<int> data_wide;    // bytes per sample, 1 or 2
  std::optional<int> black_level;  // 0..255
  std::optional<int> ae_target;
  std::optional<int> ae_state;
};

// Writes the team's values (empty ones are left out) into its key, created
// when missing, and then "paraTeam" := the team byte when team 0's key exists.
TeamSaveResult SaveCcdTeam(CRegistryKey& key, int team, const CcdTeam& values);
// The stored team, or nothing when its key does not exist.
std::optional<CcdTeam> ReadCcdTeam(CRegistryKey& key, int team);

}  // namespace drivers
