// The colour CMOS model's parameter team: its registry key and the values it
// holds, in the order they are written.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "drivers/common/parameter_team.h"

namespace drivers {

inline constexpr std::string_view kCmosTeamRoot = "Software\\QUORVEL\\CMOSXav";

struct CmosTeam {
  std::optional<int> r_gain;  // 1/64 units
  std::optional<int> g_gain;
  std::optional<int> b_gain;
  std::optional<int> gamma;
  std::optional<int> contrast;
  std::optional<int> saturation;
  std::optional<int> horz;
  std::optional<int> vert;
  std::optional<int> analog_gain;  // the device code (API value + 15)
  std::optional<int> exposure;     // sensor rows
  // Microseconds per row when the team was saved, stored as text ("%0.5f"),
  // so that a team loaded in another mode or speed keeps its exposure time.
  std::optional<double> row_time;
  std::optional<int> frame_speed;
  std::optional<int> ae_target;
  std::optional<int> ae_state;
  std::optional<int> mono;
  std::optional<int> enhance;
  std::optional<int> mode_subsample;
};

// Writes the team's values (empty ones are left out) into its key, created
// when missing, and then "paraTeam" := the team byte when team 0's key exists.
TeamSaveResult SaveCmosTeam(CRegistryKey& key, int team, const CmosTeam& values);
// The stored team, or nothing when its key does not exist.
std::optional<CmosTeam> ReadCmosTeam(CRegistryKey& key, int team);

// The row time as the team stores it.
std::string FormatRowTime(float row_time_us);

}  // namespace drivers
