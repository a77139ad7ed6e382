/*
 * Stores and finds numbered setting sets in the registry and converts exposure rows between row
 * times. ParameterTeamKey builds the key name for saving, opening and reading alike.
 * SaveTeamValues and ReadCurrentParameterTeam close the key themselves, whereas OpenTeam leaves it
 * open for the caller to read.
 */
#include "drivers/common/parameter_team.h"

#include <cstdio>
#include <limits>

namespace drivers {

std::string ParameterTeamKey(std::string_view root, int team) {
  const auto n = static_cast<unsigned char>(team & 0xFF);
  const auto letter = static_cast<unsigned char>('a' + n);
  char suffix[4];
  // Team 25 gives 'z'. Team 27 gives code 124 and the suffix "%7C"; team 159 wraps to 0 and gives
  // "%00". Each fits the four bytes with its terminator.
  if (n <= 'z' - 'a') {
    suffix[0] = static_cast<char>(letter);
    suffix[1] = '\0';
  } else {
    std::snprintf(suffix, sizeof suffix, "%%%02X", letter);
  }
  std::string key(root);
  key += "\\setup";
  key += suffix;
  return key;
}

TeamSaveResult SaveTeamValues(CRegistryKey& key, std::string_view root, int team,
                              const std::vector<TeamValue>& values) {
  const std::string name = ParameterTeamKey(root, team);
  if (!key.Open(HKEY_CURRENT_USER, name) && !key.Create(HKEY_CURRENT_USER, name)) {
    return TeamSaveResult::kNoKey;
  }
  bool complete = true;
  for (const auto& value : values) {
    const bool written = value.text ? key.WriteString(value.name, *value.text)
                                    : key.WriteDword(value.name, static_cast<DWORD>(value.number));
    // A failed value does not stop the later ones from being written; it only marks the save
    // incomplete.
    complete = complete && written;
  }
  key.Close();
  // Team 0's key exists once team 0 was saved; before that no team is
  // recorded as current.
  if (key.Open(HKEY_CURRENT_USER, ParameterTeamKey(root, 0))) {
    complete = key.WriteDword(kCurrentTeamValue, static_cast<DWORD>(team & 0xFF)) && complete;
    key.Close();
  }
  return complete ? TeamSaveResult::kSaved : TeamSaveResult::kIncomplete;
}

bool OpenTeam(CRegistryKey& key, std::string_view root, int team) {
  return key.Open(HKEY_CURRENT_USER, ParameterTeamKey(root, team));
}

BYTE ReadCurrentParameterTeam(CRegistryKey& key, std::string_view root) {
  if (!key.Open(HKEY_CURRENT_USER, ParameterTeamKey(root, 0)))
    return 0;
  int team = 0;
  key.ReadDword(kCurrentTeamValue, &team);
  key.Close();
  return static_cast<BYTE>(team & 0xFF);
}

std::uint32_t RescaleExposureRows(std::uint32_t rows, double row_time_before, double row_time_now) {
  // Written as a negation so that NaN is caught as well.
  if (!(row_time_now > 0.0))
    return rows;
  // Rounds up for whole-number times: 10 rows of 30 at a new time of 40 give 339 / 40 = 8.475, so
  // 8 rows.
  const double scaled = (row_time_now + row_time_before * rows - 1.0) / row_time_now;
  if (!(scaled > 0.0))
    return 0;
  if (scaled >= static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
    return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(scaled);
}

}  // namespace drivers
