// Parameter teams through a driver library's exports, in-process against the
// simulated bus: what one session saves, the next loads. Built once per
// model driver (ORVEX_TEAMS_XAV selects the colour one).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "drivers/common/camera_controller.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "scratch_folder.h"
#include "sim/fixed_frame_model.h"
#include "sim/simulated_bus.h"

using drivers::CameraFrameCallback;

#ifdef ORVEX_TEAMS_XAV
// Pastes the model's prefix onto an export name, so EXPORT(Init) becomes QvXavCCameraInit or
// QvXomIIBWCameraInit and one test body links against either library.
#define EXPORT(name) QvXavCCamera##name
constexpr bool kColour = true;
constexpr int kMode = 3;
constexpr std::size_t kFrameBytes = 512 + 640 * 480;
constexpr const char* kTeamRoot = "Software\\QUORVEL\\CMOSXav";
#else
#define EXPORT(name) QvXomIIBWCamera##name
constexpr bool kColour = false;
constexpr int kMode = 0;
constexpr std::size_t kFrameBytes = 512 + 1360 * 1024;
constexpr const char* kTeamRoot = "Software\\QUORVEL\\CCDXomII";
#endif

extern "C" {
// These declarations are written out by hand. C linkage leaves parameter types out of the symbol
// names, so a signature that differs from the library's would still link and then pass wrong
// arguments at run time.
int EXPORT(Init)(CameraFrameCallback, int, HWND, HWND);
int EXPORT(UnInit)();
int EXPORT(SaveParameter)(int);
int EXPORT(ReadParameter)(int);
int EXPORT(GetCurrentParameterTeam)(BYTE*);
int EXPORT(SetGamma)(int);
int EXPORT(GetGamma)(BYTE*);
int EXPORT(SetContrast)(int);
int EXPORT(GetContrast)(BYTE*);
int EXPORT(SetMirror)(int, int);
int EXPORT(GetMirror)(int, int*);
int EXPORT(SetAnalogGain)(int);
int EXPORT(GetAnalogGain)(WORD*);
int EXPORT(SetFrameSpeed)(int);
int EXPORT(GetFrameSpeed)(BYTE*);
int EXPORT(SetExposureTime)(unsigned);
int EXPORT(GetExposureTime)(unsigned*);
int EXPORT(SetAeTarget)(int);
int EXPORT(GetAeTarget)(BYTE*);
int EXPORT(SetAeState)(int);
int EXPORT(GetAeState)(int*);
#ifdef ORVEX_TEAMS_XAV
int QvXavCCameraSetGain(WORD, WORD, WORD);
int QvXavCCameraGetGain(int*, int*, int*);
int QvXavCCameraSetSaturation(int);
int QvXavCCameraGetSaturation(BYTE*);
int QvXavCCameraSetColorEnhancement(int);
int QvXavCCameraGetColorEnhancement(int*);
int QvXavCCameraSetMonochrome(int);
int QvXavCCameraGetMonochrome(int*);
#else
int QvXomIIBWCameraSetBlackLevel(int);
int QvXomIIBWCameraGetBlackLevel(int*);
int QvXomIIBWCameraSetDataWide(int);
int QvXomIIBWCameraGetDataWide(int*);
#endif
}

namespace {

using Settings = std::map<std::string, int>;
using testing_support::ScopedConfigHome;
using testing_support::ScratchFolder;

// What the exports report of everything a team holds.
Settings Read() {
  // Each variable starts at zero and the getters' results are ignored, so a getter that writes
  // nothing shows as a steady 0 and not as a random value that differs between two reads.
  BYTE gamma = 0, contrast = 0, speed = 0, target = 0;
  WORD gain = 0;
  int horz = 0, vert = 0, ae = 0;
  unsigned exposure = 0;
  EXPORT(GetGamma)(&gamma);
  EXPORT(GetContrast)(&contrast);
  // Axis 0 is read as horizontal and axis 1 as vertical, the same numbering Apply uses.
  EXPORT(GetMirror)(0, &horz);
  EXPORT(GetMirror)(1, &vert);
  EXPORT(GetAnalogGain)(&gain);
  EXPORT(GetFrameSpeed)(&speed);
  EXPORT(GetExposureTime)(&exposure);
  EXPORT(GetAeTarget)(&target);
  EXPORT(GetAeState)(&ae);
  // Keyed by name, so two snapshots compare with one == and a failed check prints which setting
  // differs.
  Settings s{{"gamma", gamma},
             {"contrast", contrast},
             {"horz", horz},
             {"vert", vert},
             {"gain", gain},
             {"speed", speed},
             {"exposureMs", static_cast<int>(exposure)},
             {"aeTarget", target},
             {"aeState", ae}};
#ifdef ORVEX_TEAMS_XAV
  int red = 0, green = 0, blue = 0, enhance = 0, mono = 0;
  BYTE saturation = 0;
  QvXavCCameraGetGain(&red, &green, &blue);
  QvXavCCameraGetSaturation(&saturation);
  QvXavCCameraGetColorEnhancement(&enhance);
  QvXavCCameraGetMonochrome(&mono);
  s["red"] = red;
  s["green"] = green;
  s["blue"] = blue;
  s["saturation"] = saturation;
  s["enhance"] = enhance;
  s["mono"] = mono;
#else
  int black = 0, wide = 0;
  QvXomIIBWCameraGetBlackLevel(&black);
  QvXomIIBWCameraGetDataWide(&wide);
  s["blackLevel"] = black;
  s["dataWide"] = wide;
#endif
  return s;
}

// Gives the camera a set of values derived from k. Apply(1) sets gamma 50, contrast 6, gain 27 and
// exposure 150; Apply(2) sets 60, 7, 34 and 200. Settings that take only k % 2 are equal for k = 1
// and k = 3, so those two sets differ in the others alone.
void Apply(int k) {
  EXPORT(SetAeState)(0);
  EXPORT(SetGamma)(40 + 10 * k);
  EXPORT(SetContrast)(5 + k);
  // The two axes get opposite values, so a load that mixed them up would show.
  EXPORT(SetMirror)(0, k % 2);
  EXPORT(SetMirror)(1, 1 - k % 2);
  EXPORT(SetAnalogGain)(20 + 7 * k);
  EXPORT(SetFrameSpeed)(1 + k % 2);
  EXPORT(SetExposureTime)(100 + 50 * k);
  EXPORT(SetAeTarget)(80 + 10 * k);
#ifdef ORVEX_TEAMS_XAV
  // The three gains differ from one another (61, 71 and 81 for k = 1), so swapped channels would
  // show.
  QvXavCCameraSetGain(60 + k, 70 + k, 80 + k);
  QvXavCCameraSetSaturation(100 + 20 * k);
  QvXavCCameraSetColorEnhancement(k % 2);
  QvXavCCameraSetMonochrome(0);
#else
  QvXomIIBWCameraSetBlackLevel(10 + k);
  QvXomIIBWCameraSetDataWide(k % 2);
#endif
}

class DriverTeamsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The bus needs its camera before Init runs.
    sim::SimulatedBus::Instance().Install(
        kColour ? sim::CameraModel::kXav : sim::CameraModel::kXomII,
        std::make_unique<sim::FixedFrameModel>(sim::kQuorvelVendorId,
                                               kColour ? sim::kXavProductId : sim::kXomIIProductId,
                                               kFrameBytes, 40));
    // A failure here skips the test body, but TearDown still runs.
    ASSERT_EQ(Init(), 1);
  }
  void TearDown() override {
    EXPORT(UnInit)();
    sim::SimulatedBus::Instance().Select(sim::CameraModel::kNone);
  }
  static int Init() {
    // Keeps what Init prints out of the test log. The capture has to end before the function
    // returns, because gtest allows only one at a time.
    testing::internal::CaptureStdout();
    const int result = EXPORT(Init)(nullptr, kMode, nullptr, nullptr);
    testing::internal::GetCapturedStdout();
    return result;
  }

  platform::ManualClock clock_{100000, true};
  // Member order matters from here on: scoped_clock_ refers to clock_, and home_ takes its path
  // from folder_. Members are destroyed in reverse, after TearDown, so UnInit still runs with the
  // clock and folder in place.
  platform::ScopedClock scoped_clock_{clock_};
  ScratchFolder folder_;
  ScopedConfigHome home_{folder_.path().string()};
};

// Follows one team through a save, a load, and a full UnInit and Init, with a different set of
// values applied before each step.
TEST_F(DriverTeamsTest, WhatOneSessionSavesTheNextLoads) {
  Apply(1);
  const Settings team2 = Read();
  ASSERT_EQ(EXPORT(SaveParameter)(0), 1);
  ASSERT_EQ(EXPORT(SaveParameter)(2), 1);
  Apply(2);
  // Without a visible change here, a ReadParameter that did nothing would pass the next check.
  ASSERT_NE(Read(), team2);
  ASSERT_EQ(EXPORT(ReadParameter)(2), 1);
  EXPECT_EQ(Read(), team2);

  // UnInit keeps the live settings in the current team (2), and the next
  // Init loads it again.
  Apply(3);
  // These values differ from what SaveParameter stored in team 2: gamma is 70 here and 50 there.
  // The comparison after Init can therefore pass only if UnInit wrote the team anew.
  const Settings live = Read();
  ASSERT_EQ(EXPORT(UnInit)(), 1);
  // Init is called without SetUp, so the same simulated camera and config folder serve the second
  // session. TearDown then closes this one.
  ASSERT_EQ(Init(), 1);
  BYTE current = 0;
  EXPECT_EQ(EXPORT(GetCurrentParameterTeam)(&current), 1);
  EXPECT_EQ(current, 2);
  EXPECT_EQ(Read(), live);

  // A team never saved changes nothing.
  EXPECT_EQ(EXPORT(ReadParameter)(7), 1);
  EXPECT_EQ(Read(), live);
  const std::string team_key = std::string(kTeamRoot).append("\\setupc");
  // Shows that the teams went into the current user's registry store under this model's own root.
  EXPECT_TRUE(platform::RegistryStore::CurrentUser().KeyExists(team_key));
}

}  // namespace
