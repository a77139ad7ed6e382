/*
 * Checks how numbered parameter teams are saved to and read from a registry-style store kept in a
 * scratch folder, and how exposure rows are converted between row times. Each camera model has its
 * own root, and the low byte of the team number selects a key below it. Saving also records the
 * current team, but only in the key of team 0, so the order of saves matters. The tests cover
 * missing values, malformed text and failed writes as well as plain round trips.
 */
#include "drivers/common/parameter_team.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "drivers/color_cmos/cmos_team.h"
#include "drivers/mono_ccd/ccd_team.h"
#include "scratch_folder.h"

namespace {

using namespace drivers;
using testing_support::FileSizeLimit;
using testing_support::ScopedConfigHome;
using testing_support::ScratchFolder;

class ParameterTeamTest : public ::testing::Test {
 protected:
  // Uses a key object of its own, so the check does not disturb the fixture's key_.
  bool KeyExists(const std::string& name) {
    CRegistryKey probe;
    return probe.Open(HKEY_CURRENT_USER, name);
  }

  // Declaration order matters: home_ is built from the folder's path, and members are destroyed in
  // reverse, so the folder outlives the configuration home that points into it.
  ScratchFolder folder_;
  ScopedConfigHome home_{folder_.path().string()};
  CRegistryKey key_;
};

TEST(ParameterTeamKeyTest, LettersForTeamsUpToZAndEscapesAbove) {
  const struct {
    int team;
    const char* suffix;
  } cases[] = {
      {0, "setupa"},    {1, "setupb"},     {3, "setupd"},     {25, "setupz"},
      {26, "setup%7B"}, {159, "setup%00"}, {206, "setup%2F"}, {251, "setup%5C"},
      {256, "setupa"},  {259, "setupd"},   {-1, "setup%60"},
  };
  // The suffix is the byte 97 + team, modulo 256, written as a letter from a to z or else as % and
  // two hex digits. Team 26 gives 0x7B, team 159 wraps to 0x00, and team 256 is team 0 again.
  for (const auto& c : cases) {
    EXPECT_EQ(ParameterTeamKey(kCcdTeamRoot, c.team),
              std::string("Software\\QUORVEL\\CCDXomII\\") + c.suffix)
        << c.team;
  }
  EXPECT_EQ(ParameterTeamKey(kCmosTeamRoot, 1), "Software\\QUORVEL\\CMOSXav\\setupb");

  std::set<std::string> names;
  for (int team = 0; team < 256; ++team) {
    const std::string suffix = ParameterTeamKey("", team).substr(6);  // after "\setup"
    // The length 3 is required because the search set begins with a NUL, which would otherwise end
    // the string at once.
    EXPECT_EQ(suffix.find_first_of(std::string("\0/\\", 3)), std::string::npos) << team;
    names.insert(suffix);
  }
  EXPECT_EQ(names.size(), 256u) << "every team has a key of its own";
}

// Several values depend on base, so reading another team's key shows up: base 7 starts with 27 and
// 8 and has 7007 in sixth place.
CcdTeam FullCcdTeam(int base) {
  return {base + 20, base + 1, 1, 0, base + 300, base * 1000 + 7, 3, 2, base + 10, 90, 1};
}

TEST_F(ParameterTeamTest, CcdTeamsRoundTrip) {
  const int teams[] = {0, 1, 7, 25, 40};
  // All teams are saved before any is read, so a save that overwrote another team's key would be
  // noticed.
  for (int team : teams) {
    ASSERT_EQ(SaveCcdTeam(key_, team, FullCcdTeam(team)), TeamSaveResult::kSaved) << team;
  }
  for (int team : teams) {
    const auto read = ReadCcdTeam(key_, team);
    ASSERT_TRUE(read) << team;
    const CcdTeam want = FullCcdTeam(team);
    EXPECT_EQ(read->gamma, want.gamma);
    EXPECT_EQ(read->contrast, want.contrast);
    EXPECT_EQ(read->horz, want.horz);
    EXPECT_EQ(read->vert, want.vert);
    EXPECT_EQ(read->analog_gain, want.analog_gain);
    EXPECT_EQ(read->exposure, want.exposure);
    EXPECT_EQ(read->frame_speed, want.frame_speed);
    EXPECT_EQ(read->data_wide, want.data_wide);
    EXPECT_EQ(read->black_level, want.black_level);
    EXPECT_EQ(read->ae_target, want.ae_target);
    EXPECT_EQ(read->ae_state, want.ae_state);
  }
  EXPECT_FALSE(ReadCcdTeam(key_, 2)) << "a team never saved cannot be loaded";
  EXPECT_FALSE(ReadCmosTeam(key_, 0)) << "the models keep their teams apart";
}

TEST_F(ParameterTeamTest, CmosTeamsRoundTripWithTheRowTimeAsText) {
  CmosTeam team{64, 70, 80, 100, 5, 128, 1, 1, 55, 1234, 37.037037, 2, 100, 1, 0, 1, 0};
  ASSERT_EQ(SaveCmosTeam(key_, 4, team), TeamSaveResult::kSaved);

  ASSERT_TRUE(key_.Open(HKEY_CURRENT_USER, ParameterTeamKey(kCmosTeamRoot, 4)));
  std::string text;
  EXPECT_TRUE(key_.ReadString("rowtime", text));
  // Row times are written with five decimals, so 37.037037 is rounded on saving and the value read
  // back below is 37.03704, not the original.
  EXPECT_EQ(text, "37.03704");
  int number = 0;
  EXPECT_FALSE(key_.ReadDword("rowtime", &number)) << "stored as text, not as a DWORD";
  key_.Close();

  const auto read = ReadCmosTeam(key_, 4);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->r_gain, 64);
  EXPECT_EQ(read->g_gain, 70);
  EXPECT_EQ(read->b_gain, 80);
  EXPECT_EQ(read->saturation, 128);
  EXPECT_EQ(read->analog_gain, 55);
  EXPECT_EQ(read->exposure, 1234);
  ASSERT_TRUE(read->row_time);
  EXPECT_DOUBLE_EQ(*read->row_time, 37.03704);
  EXPECT_EQ(read->frame_speed, 2);
  EXPECT_EQ(read->mono, 0);
  EXPECT_EQ(read->enhance, 1);
  EXPECT_EQ(read->mode_subsample, 0);
  EXPECT_EQ(FormatRowTime(100.0f), "100.00000");
}

TEST_F(ParameterTeamTest, MissingValuesReadAsEmpty) {
  CcdTeam partial;
  partial.contrast = 9;
  partial.exposure = 500;
  ASSERT_EQ(SaveCcdTeam(key_, 1, partial), TeamSaveResult::kSaved);
  const auto read = ReadCcdTeam(key_, 1);
  ASSERT_TRUE(read);
  // An absent value must come back empty instead of keeping what an earlier read left behind.
  EXPECT_FALSE(read->gamma) << "not the value read before it";
  EXPECT_EQ(read->contrast, 9);
  EXPECT_FALSE(read->horz);
  EXPECT_FALSE(read->analog_gain);
  EXPECT_EQ(read->exposure, 500);
  EXPECT_FALSE(read->frame_speed);

  CmosTeam cmos;
  cmos.exposure = 52;
  ASSERT_EQ(SaveCmosTeam(key_, 0, cmos), TeamSaveResult::kSaved);
  ASSERT_TRUE(key_.Open(HKEY_CURRENT_USER, ParameterTeamKey(kCmosTeamRoot, 0)));
  ASSERT_TRUE(key_.WriteString("rowtime", "n/a"));
  key_.Close();
  const auto cmos_read = ReadCmosTeam(key_, 0);
  ASSERT_TRUE(cmos_read);
  EXPECT_FALSE(cmos_read->r_gain);
  EXPECT_EQ(cmos_read->exposure, 52);
  EXPECT_FALSE(cmos_read->row_time) << "a row time that is no number is missing";
}

TEST_F(ParameterTeamTest, CurrentTeamIsRecordedOnceTeamZeroExists) {
  // Team 3 on an empty store: its key is made, but there is no team 0 key
  // to record it in.
  ASSERT_EQ(SaveCcdTeam(key_, 3, FullCcdTeam(3)), TeamSaveResult::kSaved);
  EXPECT_TRUE(KeyExists("Software\\QUORVEL\\CCDXomII\\setupd"));
  EXPECT_FALSE(KeyExists("Software\\QUORVEL\\CCDXomII\\setupa"));
  EXPECT_EQ(ReadCurrentParameterTeam(key_, kCcdTeamRoot), 0);

  ASSERT_EQ(SaveCcdTeam(key_, 0, FullCcdTeam(0)), TeamSaveResult::kSaved);
  EXPECT_EQ(ReadCurrentParameterTeam(key_, kCcdTeamRoot), 0);
  // The same save as at the start now has a team 0 key to write to, so the current team changes
  // from 0 to 3.
  ASSERT_EQ(SaveCcdTeam(key_, 3, FullCcdTeam(3)), TeamSaveResult::kSaved);
  EXPECT_EQ(ReadCurrentParameterTeam(key_, kCcdTeamRoot), 3);
  EXPECT_EQ(ReadCurrentParameterTeam(key_, kCmosTeamRoot), 0);

  // Team 258 is team 2: its key, and "paraTeam" holds the team byte.
  ASSERT_EQ(SaveCcdTeam(key_, 258, FullCcdTeam(9)), TeamSaveResult::kSaved);
  // 258 modulo 256 is 2, so this save creates the key of team 2 and the recorded number is 2 as
  // well.
  EXPECT_EQ(ReadCurrentParameterTeam(key_, kCcdTeamRoot), 2);
  ASSERT_TRUE(key_.Open(HKEY_CURRENT_USER, ParameterTeamKey(kCcdTeamRoot, 0)));
  int stored = 0;
  EXPECT_TRUE(key_.ReadDword("paraTeam", &stored));
  EXPECT_EQ(stored, 2);
  key_.Close();
  EXPECT_EQ(ReadCcdTeam(key_, 2)->gamma, FullCcdTeam(9).gamma);
}

TEST_F(ParameterTeamTest, StoreFailuresAreReported) {
  {
    // The limit applies only inside this block, so the later save can succeed. With no key stored
    // yet, the failure is reported as kNoKey.
    FileSizeLimit full_disk(4);
    EXPECT_EQ(SaveCcdTeam(key_, 0, FullCcdTeam(0)), TeamSaveResult::kNoKey);
  }
  EXPECT_FALSE(ReadCcdTeam(key_, 0));
  ASSERT_EQ(SaveCcdTeam(key_, 0, FullCcdTeam(0)), TeamSaveResult::kSaved);
  {
    FileSizeLimit full_disk(4);
    // The key exists this time, so it opens and the failure comes from writing the values. The
    // gamma must stay at the old 20, not become 21.
    EXPECT_EQ(SaveCcdTeam(key_, 0, FullCcdTeam(1)), TeamSaveResult::kIncomplete);
  }
  EXPECT_EQ(ReadCcdTeam(key_, 0)->gamma, FullCcdTeam(0).gamma) << "the stored team is intact";
}

TEST(RescaleExposureRowsTest, KeepsTheExposureTimeRoundedUp) {
  const struct {
    std::uint32_t rows;
    double before, now;
    std::uint32_t expected;
  } cases[] = {
      {100, 10.0, 30.0, 34},     // 1000 us -> 34 rows of 30 us (1020 us)
      {100, 30.0, 10.0, 300},    // exact
      {52, 37.037, 37.037, 52},  // unchanged mode
      {0, 10.0, 30.0, 0},
      {1, 100.0, 0.5, 199},                        // (0.5 + 100 - 1) / 0.5
      {4000000000u, 1193.28, 74.58, 0xFFFFFFFFu},  // beyond 32 bits: the most there is
      {7, 10.0, 0.0, 7},                           // no row time now: rows as they are
  };
  // The expected rows follow (now + rows x before - 1) / now, truncated: (30 + 1000 - 1) / 30 =
  // 34.3 gives 34, and (10 + 3000 - 1) / 10 = 300.9 gives 300. A zero row time skips the division.
  for (const auto& c : cases) {
    EXPECT_EQ(RescaleExposureRows(c.rows, c.before, c.now), c.expected)
        << c.rows << " rows of " << c.before << " in rows of " << c.now;
  }
}

}  // namespace
