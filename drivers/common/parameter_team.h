// Parameter teams: numbered sets of a driver's camera settings kept in the
// registry, one key per team below the model's key ("...\setupa" is team 0,
// "...\setupb" team 1, ...). The number of the current team is the value
// "paraTeam" of team 0's key.
//
// This file knows the keys, value names, types and order of both models; the
// controller supplies the values and applies what it reads back. A value
// that is missing from a stored team reads as empty, so the setting it
// stands for keeps its current value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "drivers/common/registry_key.h"
#include "platform/wintypes.h"

namespace drivers {

inline constexpr std::string_view kCcdTeamRoot = "Software\\QUORVEL\\CCDXomII";
inline constexpr std::string_view kCmosTeamRoot = "Software\\QUORVEL\\CMOSXav";
inline constexpr const char* kCurrentTeamValue = "paraTeam";

// The key of team (its low byte) below root: "setup" and 'a' + team for teams
// 0 to 25. Higher teams would give characters that are no letters, among
// them a NUL (which would cut the name to the key "setup") and path
// separators (which would name a subkey), so their character is written as
// '%' and two hex digits instead.
std::string ParameterTeamKey(std::string_view root, int team);

// The monochrome CCD model's team, in the order it is written.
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

// The colour CMOS model's team, in the order it is written.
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

enum class TeamSaveResult {
  kSaved,
  kNoKey,       // the team's key could neither be opened nor created; nothing written
  kIncomplete,  // the key exists but a value or "paraTeam" could not be written
};

// Writes the team's values (empty ones are left out) into its key, created
// when missing, and then "paraTeam" := the team byte when team 0's key exists.
TeamSaveResult SaveCcdTeam(CRegistryKey& key, int team, const CcdTeam& values);
TeamSaveResult SaveCmosTeam(CRegistryKey& key, int team, const CmosTeam& values);

// The stored team, or nothing when its key does not exist.
std::optional<CcdTeam> ReadCcdTeam(CRegistryKey& key, int team);
std::optional<CmosTeam> ReadCmosTeam(CRegistryKey& key, int team);

// The low byte of "paraTeam" under team 0's key of root; 0 when the key or
// the value does not exist.
BYTE ReadCurrentParameterTeam(CRegistryKey& key, std::string_view root);

// The row time as the CMOS team stores it.
std::string FormatRowTime(float row_time_us);

// The number of rows of row_time_now that lasts at least rows x
// row_time_before: truncate((t1 + t0 x rows - 1) / t1), within 0..2^32-1.
std::uint32_t RescaleExposureRows(std::uint32_t rows, double row_time_before, double row_time_now);

}  // namespace drivers
