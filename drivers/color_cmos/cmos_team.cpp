/*
 * Moves a parameter team between CmosTeam and the registry. Two tables pair value names with
 * optional members, and both saving and reading walk them; the row time, the one text value, is
 * handled by hand in between. Saving collects the values present and writes them in one call,
 * while reading opens the team's key first and closes it at the end.
 */
#include "drivers/color_cmos/cmos_team.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace drivers {
namespace {

// The row time ("rowtime", text) is written between these two groups.
constexpr TeamField<CmosTeam> kCmosFieldsBeforeRowTime[] = {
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
constexpr TeamField<CmosTeam> kCmosFieldsAfterRowTime[] = {
    {"frameSpeed", &CmosTeam::frame_speed}, {"aeTarget", &CmosTeam::ae_target},
    {"aeState", &CmosTeam::ae_state},       {"mono", &CmosTeam::mono},
    {"enhance", &CmosTeam::enhance},        {"modeSubsample", &CmosTeam::mode_subsample},
};

std::optional<double> ParseRowTime(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const double value = std::strtod(begin, &end);
  // strtod leaves end at begin when no number starts the text, which then counts as no row time
  // rather than 0. Characters after a number are ignored.
  if (end == begin)
    return std::nullopt;
  return value;
}

}  // namespace

TeamSaveResult SaveCmosTeam(CRegistryKey& key, int team, const CmosTeam& values) {
  std::vector<TeamValue> named;
  CollectTeamFields(values, kCmosFieldsBeforeRowTime, named);
  if (values.row_time) {
    named.push_back({kRowTimeValue, 0, FormatRowTime(static_cast<float>(*values.row_time))});
  }
  CollectTeamFields(values, kCmosFieldsAfterRowTime, named);
  return SaveTeamValues(key, kCmosTeamRoot, team, named);
}

std::optional<CmosTeam> ReadCmosTeam(CRegistryKey& key, int team) {
  if (!OpenTeam(key, kCmosTeamRoot, team))
    return std::nullopt;
  CmosTeam values;
  ReadTeamFields(key, values, kCmosFieldsBeforeRowTime);
  std::string text;
  if (key.ReadString(kRowTimeValue, text))
    values.row_time = ParseRowTime(text);
  ReadTeamFields(key, values, kCmosFieldsAfterRowTime);
  key.Close();
  return values;
}

std::string FormatRowTime(float row_time_us) {
  char text[64];
  // 29.5 becomes "29.50000". The longest float has 39 digits before the point, so 64 characters
  // hold it without truncation.
  std::snprintf(text, sizeof text, "%0.5f", static_cast<double>(row_time_us));
  return text;
}

}  // namespace drivers
