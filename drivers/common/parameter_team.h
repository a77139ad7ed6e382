// Parameter teams: numbered sets of a driver's camera settings kept in the
// registry, one key per team below the model's key ("...\setupa" is team 0,
// "...\setupb" team 1, ...). The number of the current team is the value
// "paraTeam" of team 0's key.
//
// This file knows the keys and how a team's values are written and read; each
// model's team file knows its key, value names, types and order. A value that
// is missing from a stored team reads as empty, so the setting it stands for
// keeps its current value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drivers/common/registry_key.h"
#include "platform/wintypes.h"

namespace drivers {

inline constexpr const char* kCurrentTeamValue = "paraTeam";

// The key of team (its low byte) below root: "setup" and 'a' + team for teams
// 0 to 25. Higher teams would give characters that are no letters, among
// them a NUL (which would cut the name to the key "setup") and path
// separators (which would name a subkey), so their character is written as
// '%' and two hex digits instead.
std::string ParameterTeamKey(std::string_view root, int team);

enum class TeamSaveResult {
  kSaved,
  kNoKey,       // the team's key could neither be opened nor created; nothing written
  kIncomplete,  // the key exists but a value or "paraTeam" could not be written
};

// One value of a team as it is stored: a DWORD, or text when `text` is set.
struct TeamValue {
  const char* name;
  int number = 0;
  std::optional<std::string> text;
};

// A whole-number value of a model's team: its name and where the team keeps it.
template <typename Team>
struct TeamField {
  const char* name;
  std::optional<int> Team::*member;
};

// Appends the fields of `team` that hold a value, in the order given.
template <typename Team, std::size_t N>
void CollectTeamFields(const Team& team, const TeamField<Team> (&fields)[N],
                       std::vector<TeamValue>& out) {
  for (const auto& field : fields) {
    if (const auto& value = team.*(field.member))
      out.push_back({field.name, *value, std::nullopt});
  }
}

// Fills the fields whose values the open key holds.
template <typename Team, std::size_t N>
void ReadTeamFields(CRegistryKey& key, Team& team, const TeamField<Team> (&fields)[N]) {
  for (const auto& field : fields) {
    int value = 0;
    if (key.ReadDword(field.name, &value))
      team.*(field.member) = value;
  }
}

// Writes the values into the team's key below root, created when missing, and
// then "paraTeam" := the team byte when team 0's key exists.
TeamSaveResult SaveTeamValues(CRegistryKey& key, std::string_view root, int team,
                              const std::vector<TeamValue>& values);
// Opens the team's key below root; false when the team was never saved.
bool OpenTeam(CRegistryKey& key, std::string_view root, int team);

// The low byte of "paraTeam" under team 0's key of root; 0 when the key or
// the value does not exist.
BYTE ReadCurrentParameterTeam(CRegistryKey& key, std::string_view root);

// The number of rows of row_time_now that lasts at least rows x
// row_time_before: truncate((t1 + t0 x rows - 1) / t1), within 0..2^32-1.
std::uint32_t RescaleExposureRows(std::uint32_t rows, double row_time_before, double row_time_now);

}  // namespace drivers
