#include "drivers/common/parameter_team.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace drivers {
namespace {

// A DWORD value, or a text value when text is set.
struct NamedValue {
  const char* name;
  int number = 0;
  std::optional<std::string> text;
};

template <typename Team>
struct IntField {
  const char* name;
  std::optional<int> Team::*member;
};

constexpr IntField<CcdTeam> kCcdFields[] = {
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

// The row time ("rowtime", text) is written between these two groups.
constexpr IntField<CmosTeam> kCmosFieldsBeforeRowTime[] = {
    {"rGain", &CmosTeam::r_gain},
    {"gGain", &CmosTeam::g_gain},
    {"bGain", &CmosTeam::b_gain},
    {"gamma", &CmosTeam::gamma},
    {"contrast", &CmosTeam::contrast},
    {"saturation", &CmosTeam::saturation},
    {"horz", &CmosTeam::horz},
    {"vert", &CmosTeam::vert},
    {"analogGain", &CmosTeam::analog_gain},
    {"exposure", &CmosTeam::exposure},
};
constexpr const char* kRowTimeValue = "rowtime";
constexpr IntField<CmosTeam> kCmosFieldsAfterRowTime[] = {
    {"frameSpeed", &CmosTeam::frame_speed}, {"aeTarget", &CmosTeam::ae_target},
    {"aeState", &CmosTeam::ae_state},       {"mono", &CmosTeam::mono},
    {"enhance", &CmosTeam::enhance},        {"modeSubsample", &CmosTeam::mode_subsample},
};

template <typename Team, std::size_t N>
void Collect(const Team& team, const IntField<Team> (&fields)[N], std::vector<NamedValue>& out) {
  for (const auto& field : fields) {
    if (const auto& value = team.*(field.member))
      out.push_back({field.name, *value, std::nullopt});
  }
}

template <typename Team, std::size_t N>
void Fill(CRegistryKey& key, Team& team, const IntField<Team> (&fields)[N]) {
  for (const auto& field : fields) {
    int value = 0;
    if (key.ReadDword(field.name, &value))
      team.*(field.member) = value;
  }
}

TeamSaveResult SaveTeam(CRegistryKey& key, std::string_view root, int team,
                        const std::vector<NamedValue>& values) {
  const std::string name = ParameterTeamKey(root, team);
  if (!key.Open(HKEY_CURRENT_USER, name) && !key.Create(HKEY_CURRENT_USER, name)) {
    return TeamSaveResult::kNoKey;
  }
  bool complete = true;
  for (const auto& value : values) {
    const bool written = value.text ? key.WriteString(value.name, *value.text)
                                    : key.WriteDword(value.name, static_cast<DWORD>(value.number));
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

std::optional<double> ParseRowTime(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const double value = std::strtod(begin, &end);
  if (end == begin)
    return std::nullopt;
  return value;
}

}  // namespace

std::string ParameterTeamKey(std::string_view root, int team) {
  const auto n = static_cast<unsigned char>(team & 0xFF);
  const auto letter = static_cast<unsigned char>('a' + n);
  char suffix[4];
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

TeamSaveResult SaveCcdTeam(CRegistryKey& key, int team, const CcdTeam& values) {
  std::vector<NamedValue> named;
  Collect(values, kCcdFields, named);
  return SaveTeam(key, kCcdTeamRoot, team, named);
}

TeamSaveResult SaveCmosTeam(CRegistryKey& key, int team, const CmosTeam& values) {
  std::vector<NamedValue> named;
  Collect(values, kCmosFieldsBeforeRowTime, named);
  if (values.row_time) {
    named.push_back({kRowTimeValue, 0, FormatRowTime(static_cast<float>(*values.row_time))});
  }
  Collect(values, kCmosFieldsAfterRowTime, named);
  return SaveTeam(key, kCmosTeamRoot, team, named);
}

std::optional<CcdTeam> ReadCcdTeam(CRegistryKey& key, int team) {
  if (!key.Open(HKEY_CURRENT_USER, ParameterTeamKey(kCcdTeamRoot, team)))
    return std::nullopt;
  CcdTeam values;
  Fill(key, values, kCcdFields);
  key.Close();
  return values;
}

std::optional<CmosTeam> ReadCmosTeam(CRegistryKey& key, int team) {
  if (!key.Open(HKEY_CURRENT_USER, ParameterTeamKey(kCmosTeamRoot, team)))
    return std::nullopt;
  CmosTeam values;
  Fill(key, values, kCmosFieldsBeforeRowTime);
  std::string text;
  if (key.ReadString(kRowTimeValue, text))
    values.row_time = ParseRowTime(text);
  Fill(key, values, kCmosFieldsAfterRowTime);
  key.Close();
  return values;
}

BYTE ReadCurrentParameterTeam(CRegistryKey& key, std::string_view root) {
  if (!key.Open(HKEY_CURRENT_USER, ParameterTeamKey(root, 0)))
    return 0;
  int team = 0;
  key.ReadDword(kCurrentTeamValue, &team);
  key.Close();
  return static_cast<BYTE>(team & 0xFF);
}

std::string FormatRowTime(float row_time_us) {
  char text[64];
  std::snprintf(text, sizeof text, "%0.5f", static_cast<double>(row_time_us));
  return text;
}

std::uint32_t RescaleExposureRows(std::uint32_t rows, double row_time_before, double row_time_now) {
  if (!(row_time_now > 0.0))
    return rows;
  const double scaled = (row_time_now + row_time_before * rows - 1.0) / row_time_now;
  if (!(scaled > 0.0))
    return 0;
  if (scaled >= static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
    return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(scaled);
}

}  // namespace drivers
