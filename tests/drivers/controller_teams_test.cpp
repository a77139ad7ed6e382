// The controller's parameter teams for both models, over the registry store
// and a device that only remembers its settings.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "drivers/common/camera_controller.h"
#include "drivers/common/parameter_team.h"
#include "fake_camera_device.h"
#include "scratch_folder.h"

namespace {

using namespace drivers;
using testing_support::FakeCameraDevice;
using testing_support::FakeCcdModel;
using testing_support::FakeCmosModel;
using testing_support::FileSizeLimit;
using testing_support::IsCcdModel;
using testing_support::ScopedConfigHome;
using testing_support::ScratchFolder;

using Settings = std::map<std::string, int>;

// Valid for controllers built from a fake model and already initialised; the cast itself checks
// nothing.
FakeCameraDevice& DeviceOf(CCameraController& controller) {
  return static_cast<FakeCameraDevice&>(*controller.Device());
}

// Holds only when the controller runs the colour model, so callers test IsCcdModel first.
CColorCmosModel& CmosModelOf(CCameraController& controller) {
  return static_cast<CColorCmosModel&>(controller.Model());
}

// Everything a team holds, as the controller and its device have it now.
Settings TeamSettings(CCameraController& controller) {
  FakeCameraDevice& d = DeviceOf(controller);
  BYTE target = 0;
  int ae = 0;
  // Target and automatic exposure state are read from the controller, the other common values from
  // the device, so a comparison covers both places where a loaded team has to arrive.
  controller.GetAeTarget(&target);
  controller.GetAeState(&ae);
  Settings s{{"gamma", d.GetGamma()},
             {"contrast", d.GetContrast()},
             {"horz", d.GetHorizontalMirror()},
             {"vert", d.GetVerticalMirror()},
             {"analogGain", d.GetAnalogGain()},
             {"exposure", static_cast<int>(d.GetExposure())},
             {"frameSpeed", d.GetFrameSpeed()},
             {"aeTarget", target},
             {"aeState", ae}};
  // Keys that belong to one model are added only for that model, so two maps can be compared whole
  // with ==.
  if (IsCcdModel(controller.Driver())) {
    s["dataWide"] = d.GetDataWidth();
    s["blackLevel"] = d.GetBlackLevel();
  } else {
    int red = 0, green = 0, blue = 0;
    d.GetGains(&red, &green, &blue);
    BYTE saturation = 0;
    int mono = 0, enhance = 0;
    CmosModelOf(controller).GetSaturation(&saturation);
    CmosModelOf(controller).GetMonochrome(&mono);
    CmosModelOf(controller).GetColorEnhancement(&enhance);
    s["rGain"] = red;
    s["gGain"] = green;
    s["bGain"] = blue;
    s["saturation"] = saturation;
    s["mono"] = mono;
    s["enhance"] = enhance;
    s["subsample"] = d.GetSubsample();
    // Read from the device in addition to the model's own saturation above: a load that updates
    // the model but not the device's pipeline shows up as a difference.
    s["pipelineSaturation"] = d.PipelineSaturation();
  }
  return s;
}

// A distinct set of settings for each k.
void ApplySettings(CCameraController& controller, int k) {
  // For k = 1 this gives target 70, gamma 31, gain 101 and exposure 1017; for k = 2 it gives 80,
  // 32, 102 and 1034. The switches depend on whether k is odd, so they differ between neighbouring
  // values such as 1 and 2 but agree for 1 and 3.
  FakeCameraDevice& d = DeviceOf(controller);
  controller.SetAeState(k % 2);  // before the gain: the CCD's AE sets its own
  // The k used here, 1 to 3, give 70 to 90, inside the 40 to 200 that the CCD clamping test
  // expects, so a target comes back as it was set.
  controller.SetAeTarget(60 + 10 * k);
  d.SetGamma(30 + k);
  d.SetContrast(10 + k);
  d.SetHorizontalMirror(k % 2 == 1);
  d.SetVerticalMirror(k % 2 == 0);
  d.SetAnalogGain(100 + k);
  d.SetExposure(1000 + 17 * k);
  d.SetFrameSpeed(1 + k % 2);
  if (IsCcdModel(controller.Driver())) {
    d.SetDataWidth(1 + k % 2);
    d.SetBlackLevel(5 + k);
  } else {
    d.SetGains(60 + k, 70 + k, 80 + k);
    // Monochrome stays 0 for each k, and subsampling is not touched here at all, so a test that
    // needs those to change must do it itself.
    CmosModelOf(controller).SetMonochrome(0);
    CmosModelOf(controller).SetColorEnhancement(k % 2);
    CmosModelOf(controller).SetSaturation(100 + k);
  }
}

// Runs each test against both models, with the controller already started in mode 0 on an empty
// store.
class ControllerTeamsTest : public ::testing::TestWithParam<const DriverModel*> {
 protected:
  void SetUp() override { ASSERT_EQ(Init(controller_, 0), kResultDone); }

  // Static and given its controller, so a test can also start a second one, as the check of the
  // next start does.
  static int Init(CCameraController& controller, int mode) {
    return controller.Init(nullptr, mode, nullptr, nullptr);
  }
  std::string Key(int team) const { return ParameterTeamKey(GetParam()->team_root, team); }
  BYTE CurrentTeam() {
    // 99 is a team that no test saves, so a call that leaves the value alone cannot pass for team
    // 0.
    BYTE team = 99;
    EXPECT_EQ(controller_.GetCurrentParameterTeam(&team), kResultDone);
    return team;
  }

  ScratchFolder folder_;
  ScopedConfigHome home_{folder_.path().string()};
  // Declared last, so the settings home is already redirected when the controller is built and
  // stays so until it is destroyed.
  CCameraController controller_{*GetParam()};
};

TEST_P(ControllerTeamsTest, TeamsRoundTrip) {
  // 256 is one more than a BYTE can hold, and GetCurrentParameterTeam reports through a BYTE;
  // saving and reading a team by number must work there all the same.
  for (const int team : {0, 2, 30, 256}) {
    SCOPED_TRACE("team " + std::to_string(team));
    ApplySettings(controller_, 1);
    const Settings saved = TeamSettings(controller_);
    ASSERT_EQ(controller_.SaveParameter(team), kResultDone);
    ApplySettings(controller_, 2);
    DeviceOf(controller_).SetSubsample(0);  // the team sets it back
    // Without a real difference at this point, the comparison after the read would pass even if
    // the read did nothing.
    ASSERT_NE(TeamSettings(controller_), saved);
    ASSERT_EQ(controller_.ReadParameter(team), kResultDone);
    EXPECT_EQ(TeamSettings(controller_), saved);
  }
}

TEST_P(ControllerTeamsTest, TeamThatWasNeverSavedChangesNothing) {
  ApplySettings(controller_, 3);
  ASSERT_EQ(controller_.SaveParameter(0), kResultDone);
  const Settings before = TeamSettings(controller_);
  // An unknown team is not an error: the read answers done, changes no setting and does not become
  // the current team, which stays at the 0 saved above.
  EXPECT_EQ(controller_.ReadParameter(5), kResultDone);
  EXPECT_EQ(TeamSettings(controller_), before);
  EXPECT_EQ(CurrentTeam(), 0);
}

TEST_P(ControllerTeamsTest, MissingValuesKeepTheirSettings) {
  // With k = 1 the vertical mirror is 0, the analog gain 101 and the blue gain 81, so the stored
  // values 1 and 90 both differ from what is set.
  ApplySettings(controller_, 1);
  const Settings before = TeamSettings(controller_);
  {
    // A team that holds only some values; the first one stored is not the
    // first one read, so nothing "read before" can leak into the others.
    CRegistryKey key;
    // The key lives only in this inner scope, so it is gone before the controller reads the same
    // team.
    ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, Key(6)));
    ASSERT_TRUE(key.WriteDword("vert", 1));
    ASSERT_TRUE(key.WriteDword(IsCcdModel(*GetParam()) ? "analogGain" : "bGain", 90));
  }
  ASSERT_EQ(controller_.ReadParameter(6), kResultDone);
  // The expected result is the earlier settings with just the two stored values replaced; any
  // other change fails the comparison.
  Settings want = before;
  want["vert"] = 1;
  want[IsCcdModel(*GetParam()) ? "analogGain" : "bGain"] = 90;
  EXPECT_EQ(TeamSettings(controller_), want);
}

TEST_P(ControllerTeamsTest, CurrentTeamFollowsSavesOnceTeamZeroExists) {
  // Team 3 on an empty store: saved, but there is no team 0 key to record it.
  ApplySettings(controller_, 1);
  ASSERT_EQ(controller_.SaveParameter(3), kResultDone);
  CRegistryKey key;
  EXPECT_TRUE(key.Open(HKEY_CURRENT_USER, Key(3)));
  EXPECT_FALSE(key.Open(HKEY_CURRENT_USER, Key(0)));
  // With no team 0 key to hold the number, the current team reads as 0 even though team 3 was just
  // saved.
  EXPECT_EQ(CurrentTeam(), 0);

  ASSERT_EQ(controller_.SaveParameter(0), kResultDone);
  ApplySettings(controller_, 2);
  const Settings team4 = TeamSettings(controller_);
  ASSERT_EQ(controller_.SaveParameter(4), kResultDone);
  EXPECT_EQ(CurrentTeam(), 4);
  ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, Key(0)));
  int stored = 0;
  // The number of the current team is kept in team 0's own key, whichever team it names.
  EXPECT_TRUE(key.ReadDword("paraTeam", &stored));
  EXPECT_EQ(stored, 4);
  key.Close();

  // The next start loads the current team.
  ASSERT_EQ(controller_.UnInit(), kResultDone);
  // Team 0 was saved with the k = 1 settings and team 4 with those of k = 2, so matching team4
  // shows that Init followed the recorded number and did not simply load team 0. The first
  // controller is shut down before this one starts.
  CCameraController next(*GetParam());
  ASSERT_EQ(Init(next, 0), kResultDone);
  EXPECT_EQ(TeamSettings(next), team4);
}

TEST_P(ControllerTeamsTest, StoreFailuresAreReported) {
  ApplySettings(controller_, 1);
  {
    // The limit holds only within this scope; the saves and reads after it must work again.
    FileSizeLimit full_disk(4);
    EXPECT_EQ(controller_.SaveParameter(0), kResultWriteFailed) << "no key could be made";
  }
  // After the failed save, team 0 is read like a team that was never saved: the answer is done.
  EXPECT_EQ(controller_.ReadParameter(0), kResultDone);
  ASSERT_EQ(controller_.SaveParameter(0), kResultDone);
  const Settings saved = TeamSettings(controller_);
  ApplySettings(controller_, 2);
  {
    FileSizeLimit full_disk(4);
    // The key exists by now from the successful save, so this failure comes from writing the
    // values, unlike the first one.
    EXPECT_EQ(controller_.SaveParameter(0), kResultWriteFailed) << "values not written";
  }
  ASSERT_EQ(controller_.ReadParameter(0), kResultDone);
  // The failed save tried to store the k = 2 settings. Getting the k = 1 set back in full shows
  // that it did not leave a mixture of old and new values.
  EXPECT_EQ(TeamSettings(controller_), saved) << "the stored team is intact";
}

INSTANTIATE_TEST_SUITE_P(BothModels, ControllerTeamsTest,
                         ::testing::Values(&FakeCcdModel(), &FakeCmosModel()),
                         [](const auto& info) {
                           return std::string(IsCcdModel(*info.param) ? "XomII" : "Xav");
                         });

// There is no SetUp here: the test starts the controller itself.
class CcdTeamsTest : public ::testing::Test {
 protected:
  ScratchFolder folder_;
  ScopedConfigHome home_{folder_.path().string()};
  CCameraController controller_{FakeCcdModel()};
};

// A target written by hand or by an older program can lie outside the range
// the automatic exposure works in; it is clamped like SetAeTarget's.
TEST_F(CcdTeamsTest, StoredAeTargetIsClampedWhenLoaded) {
  ASSERT_EQ(controller_.Init(nullptr, 0, nullptr, nullptr), kResultDone);
  // Each pair is the stored value and the one expected after loading: 20 rises to 40, 250 drops to
  // 200, and 120 lies inside the range and stays.
  const std::pair<DWORD, BYTE> cases[] = {{20, 40}, {250, 200}, {120, 120}};
  for (const auto& [stored, loaded] : cases) {
    {
      CRegistryKey key;
      // Team 1 holds nothing but the target. Later passes open the same key again and overwrite
      // the value.
      ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, ParameterTeamKey(kCcdTeamRoot, 1)));
      ASSERT_TRUE(key.WriteDword("aeTarget", stored));
    }
    ASSERT_EQ(controller_.ReadParameter(1), kResultDone);
    // 0 lies outside the range a loaded target can have, so a getter that writes nothing cannot
    // match any of the cases.
    BYTE target = 0;
    controller_.GetAeTarget(&target);
    EXPECT_EQ(target, loaded) << stored;
  }
}

// Init is left to the tests because each one needs its own mode, and the mode sets the row time.
class CmosTeamsTest : public ::testing::Test {
 protected:
  ScratchFolder folder_;
  ScopedConfigHome home_{folder_.path().string()};
  CCameraController controller_{FakeCmosModel()};
};

TEST_F(CmosTeamsTest, RowTimeIsStoredAsText) {
  ASSERT_EQ(controller_.Init(nullptr, 1, nullptr, nullptr), kResultDone);  // 37.037037 us rows
  ASSERT_EQ(controller_.SaveParameter(0), kResultDone);
  CRegistryKey key;
  // The path is spelled out instead of built with ParameterTeamKey, so a change to the root or to
  // the name of team 0 is noticed; stores already written depend on it.
  ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, "Software\\QUORVEL\\CMOSXav\\setupa"));
  std::string text;
  EXPECT_TRUE(key.ReadString("rowtime", text));
  // The row time is written with seven significant digits, so 37.037037 becomes 37.03704.
  EXPECT_EQ(text, "37.03704");
}

TEST_F(CmosTeamsTest, ExposureTimeSurvivesAnotherMode) {
  // Saved in mode 0 (97 us rows): 100 rows are 9700 us.
  ASSERT_EQ(controller_.Init(nullptr, 0, nullptr, nullptr), kResultDone);
  // The team stores the row count together with the row time it was counted in; both are needed to
  // recover the 9700 us in another mode.
  DeviceOf(controller_).SetExposure(100);
  ASSERT_EQ(controller_.SaveParameter(0), kResultDone);
  ASSERT_EQ(controller_.UnInit(), kResultDone);

  // Loaded at the start in mode 3 (30 us rows): 9700 us rounded up to whole
  // rows is 324 rows (9720 us).
  ASSERT_EQ(controller_.Init(nullptr, 3, nullptr, nullptr), kResultDone);
  // No ReadParameter is needed, because Init itself loads the current team. 9700 / 30 is 323.3,
  // hence 324.
  EXPECT_EQ(DeviceOf(controller_).GetExposure(), 324u);
}

TEST_F(CmosTeamsTest, ExposureWithoutItsRowTimeIsTakenAsRows) {
  ASSERT_EQ(controller_.Init(nullptr, 3, nullptr, nullptr), kResultDone);
  {
    CRegistryKey key;
    ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, ParameterTeamKey(kCmosTeamRoot, 2)));
    // The row time is deliberately left out. Scaling by a missing value taken as 0 us would lose
    // the exposure, so the 500 must be used directly as rows of the current mode.
    ASSERT_TRUE(key.WriteDword("exposure", 500));
  }
  ASSERT_EQ(controller_.ReadParameter(2), kResultDone);
  EXPECT_EQ(DeviceOf(controller_).GetExposure(), 500u) << "not rows of no time at all";
}

}  // namespace
