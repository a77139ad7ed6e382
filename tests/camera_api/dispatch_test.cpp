// Which driver operation each export calls for each camera id, with which
// arguments, and what reaches the caller: against drivers that record their
// calls, so every id of the table can be driven without its library.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "camera_api/qvvcamera.h"
#include "platform/clock.h"
#include "platform/report.h"
#include "tests/camera_api/recording_driver.h"

namespace {

using testing_support::Recorded;
using testing_support::RecordingDrivers;

// Must differ from the values the drivers are told to write, such as the 3 of the test over all
// ids, or a write could not be told from no write.
constexpr long long kUntouched = 99;

// What an export answered, and what its out-parameter holds afterwards (it
// starts as kUntouched).
struct Answer {
  // Wide enough for both the int and the unsigned results of the exports, so that one type serves
  // for all of them.
  long long result;
  long long out;
  bool operator==(const Answer&) const = default;
};

// GoogleTest finds this overload through the argument's namespace and uses it when a comparison of
// answers fails.
void PrintTo(const Answer& a, std::ostream* os) {
  *os << "{result " << a.result << ", out " << a.out << "}";
}

using Call = std::function<Answer()>;

// Wraps a getter with one out-parameter. The value is set up anew inside the lambda, so the same
// Call can be run for many ids without carrying over what an earlier one wrote.
template <typename T>
Call Get(int (*get)(T*)) {
  return [get] {
    T value = static_cast<T>(kUntouched);
    const int result = get(&value);
    return Answer{result, static_cast<long long>(value)};
  };
}

// Wraps a setter. T is deduced from the function and from the argument, and both must agree: hence
// 20u for the unsigned exposure time and the cast to void* for GetFPS.
template <typename T>
Call Set(int (*set)(T), T argument) {
  return [set, argument] { return Answer{set(argument), kUntouched}; };
}

// Turns a number into a handle that can be recognised later: Window(17) appears as w17 in a
// recorded call.
HWND Window(std::uintptr_t n) {
  return reinterpret_cast<HWND>(n);
}

// Only the addresses of these buffers matter, and they are recorded as p. Decode is called with
// 640 x 480, far more than 64 bytes hold, so a recording driver must leave the contents alone.
unsigned char raw_buffer[64];
unsigned char rgb_buffer[64];

// The ids that have a driver. Id 0 has a name but is missing here, because it goes to the
// video-device back end. A new model has to be added here, and the id loop of the test over all
// ids has to reach it.
const std::set<int> kModels{1,  3,  4,  8,  10, 11, 12, 13, 14, 16, 17, 18, 21, 23,
                            24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37};

// Starts from a copy of kModels, so a model added there counts as served in all cases built this
// way unless it is excluded by name.
std::set<int> ModelsBut(std::initializer_list<int> excluded) {
  std::set<int> ids = kModels;
  for (int id : excluded)
    ids.erase(id);
  return ids;
}

// One export with the ids it serves. served must not be empty, because the exception test takes
// its first element.
struct ServedCase {
  const char* name;
  std::set<int> served;
  Call call;
  // Set where out shows what was written through a pointer. The test of failed driver calls skips
  // the other cases.
  bool has_out = false;
};

// Each export and the ids it reaches a driver for, as the id tables give them.
std::vector<ServedCase> ServedCases() {
  // An Answer has room for a single out value, so the width speaks for the size here, as blue does
  // for the three gains below.
  const auto get_size = [] {
    int width = kUntouched, height = kUntouched;
    const int result = QvVCameraGetImageSize(&width, &height);
    return Answer{result, width};
  };
  const auto get_gain = [] {
    int red = kUntouched, green = kUntouched, blue = kUntouched;
    const int result = QvVCameraGetGain(&red, &green, &blue);
    return Answer{result, blue};
  };
  const auto get_mirror = [] {
    int on = kUntouched;
    const int result = QvVCameraGetMirror(1, &on);
    return Answer{result, on};
  };
  return {
      {"Init", kModels,
       [] {
         return Answer{QvVCameraInit(0, nullptr, nullptr), kUntouched};
       }},
      {"UnInit", kModels,
       [] {
         return Answer{QvVCameraUnInit(), kUntouched};
       }},
      {"Play", kModels,
       [] {
         return Answer{QvVCameraPlay(), kUntouched};
       }},
      {"Stop", kModels,
       [] {
         return Answer{QvVCameraStop(), kUntouched};
       }},
      {"GrabFrame", kModels, Set(&QvVCameraGrabFrame, raw_buffer)},
      {"Decode", kModels,
       [] {
         return Answer{QvVCameraDecode(raw_buffer, rgb_buffer, 4, 4), kUntouched};
       }},
      {"CaptureFile", kModels,
       [] {
         return Answer{QvVCameraCaptureFile("x", 1, 0), kUntouched};
       }},
      {"GetImageSize", kModels, get_size, true},
      {"GetImageDataRGB24", ModelsBut({28}), Set(&QvVCameraGetImageDataRGB24, rgb_buffer)},
      {"GetImageData", {1, 3, 4, 27, 30, 34, 32, 33, 37}, Set(&QvVCameraGetImageData, rgb_buffer)},
      {"SetAeState", ModelsBut({32, 33}), Set(&QvVCameraSetAeState, 1)},
      {"GetAeState", ModelsBut({32, 33}), Get(&QvVCameraGetAeState), true},
      {"SetAWBState", ModelsBut({10, 12, 16, 17, 18, 24, 32, 33, 36, 37}),
       Set(&QvVCameraSetAWBState, 1)},
      {"SetAeTarget", ModelsBut({32, 33}), Set(&QvVCameraSetAeTarget, 5)},
      {"GetAeTarget", ModelsBut({32, 33}), Get(&QvVCameraGetAeTarget), true},
      {"SetExposureTime", kModels, Set(&QvVCameraSetExposureTime, 20u)},
      {"GetExposureTime", kModels, Get(&QvVCameraGetExposureTime), true},
      {"GetRowTime", kModels, Get(&QvVCameraGetRowTime), true},
      {"SetAnalogGain", kModels, Set(&QvVCameraSetAnalogGain, 3)},
      {"GetAnalogGain", kModels, Get(&QvVCameraGetAnalogGain), true},
      {"SetGain", ModelsBut({16, 17, 18, 24, 32, 33, 36, 37}),
       [] {
         return Answer{QvVCameraSetGain(1, 2, 3), kUntouched};
       }},
      {"GetGain", ModelsBut({16, 17, 18, 24, 32, 33, 36, 37}), get_gain, true},
      {"SetGamma", kModels, Set(&QvVCameraSetGamma, 100)},
      {"GetGamma", kModels, Get(&QvVCameraGetGamma), true},
      {"SetSaturation", ModelsBut({16, 17, 18, 24, 32, 33, 36, 37}),
       Set(&QvVCameraSetSaturation, 50)},
      {"GetSaturation", ModelsBut({16, 17, 18, 24, 32, 33, 36, 37}), Get(&QvVCameraGetSaturation),
       true},
      {"SetColorEnhancement", ModelsBut({18, 32, 33, 36, 37}),
       Set(&QvVCameraSetColorEnhancement, 1)},
      {"GetColorEnhancement", ModelsBut({18, 32, 33, 36, 37}), Get(&QvVCameraGetColorEnhancement),
       true},
      {"SetDataWide",
       {10, 11, 12, 13, 14, 16, 17, 21, 23, 24, 25, 29, 31, 32, 33, 36, 37},
       Set(&QvVCameraSetDataWide, 1)},
      {"GetDataWide",
       {10, 11, 12, 13, 14, 16, 17, 21, 23, 24, 25, 29, 31, 32, 33, 36, 37},
       Get(&QvVCameraGetDataWide),
       true},
      {"SetContrast", kModels, Set(&QvVCameraSetContrast, 10)},
      {"GetContrast", kModels, Get(&QvVCameraGetContrast), true},
      {"SetMirror", kModels,
       [] {
         return Answer{QvVCameraSetMirror(1, 1), kUntouched};
       }},
      {"GetMirror", kModels, get_mirror, true},
      {"SetMonochrome", ModelsBut({16, 17, 24, 32, 33, 36, 37}), Set(&QvVCameraSetMonochrome, 1)},
      {"GetMonochrome", ModelsBut({16, 17, 24, 32, 33, 36, 37}), Get(&QvVCameraGetMonochrome),
       true},
      {"SetFrameSpeed", ModelsBut({13, 14, 16, 17, 21, 23, 24, 25}),
       Set(&QvVCameraSetFrameSpeed, 1)},
      {"GetFrameSpeed", ModelsBut({14, 16, 17, 21, 23, 24, 25}), Get(&QvVCameraGetFrameSpeed),
       true},
      {"SetLightFrquency", {1, 3, 4, 8, 18, 26, 27}, Set(&QvVCameraSetLightFrquency, 50)},
      {"GetLightFrquency", {1, 3, 4, 8, 18, 26, 27}, Get(&QvVCameraGetLightFrquency), true},
      {"SetB2RGBMode", {1, 3, 4, 27}, Set(&QvVCameraSetB2RGBMode, 1)},
      {"GetB2RGBMode", {1, 3, 4, 27}, Get(&QvVCameraGetB2RGBMode), true},
      {"GetFPS", {1, 3, 4, 8, 26}, Set(&QvVCameraGetFPS, static_cast<void*>(raw_buffer))},
      {"SetResolution", {29}, Set(&QvVCameraSetResolution, 1)},
      {"GetResolution", {29}, Get(&QvVCameraGetResolution), true},
      {"SetVideoMessage", kModels, Set(&QvVCameraSetVideoMessage, 0x400)},
      {"DisplayEnable", kModels, Set(&QvVCameraDisplayEnable, 1)},
      {"SaveParameter", kModels, Set(&QvVCameraSaveParameter, 0)},
      {"ReadParameter", kModels, Set(&QvVCameraReadParameter, 0)},
      {"GetCurrentParameterTeam", kModels, Get(&QvVCameraGetCurrentParameterTeam), true},
      {"SetSpeedMode", {14, 16, 17, 21, 23, 24, 25, 31, 36}, Set(&QvVCameraSetSpeedMode, 1)},
      {"GetSpeedMode", {14, 16, 17, 21, 23, 24, 25, 28, 31, 36}, Get(&QvVCameraGetSpeedMode), true},
      {"ReStartLongExpTime",
       {10, 11, 12, 13, 14, 16, 17, 21, 23, 24, 25, 29, 32, 33, 36, 37},
       Set(&QvVCameraReStartLongExpTime, 1)},
      {"GetMaxExposureTime",
       {1, 3, 4, 18, 26, 27, 29, 31, 32, 33, 37},
       [] {
         // This export answers the time itself and not a status. Any time but 0 is folded into 1
         // to fit the common check for served ids.
         return Answer{QvVCameraGetMaxExposureTime() != 0 ? 1 : 0, kUntouched};
       }},
  };
}

class DispatchTest : public ::testing::Test {
 protected:
  // The record is shared by all drivers and tests, so what an earlier test left in it is dropped
  // before a new one starts.
  DispatchTest() { Recorded() = {}; }
  // The body runs before the members are destroyed, so the recording drivers are still in place
  // while the camera is deselected. The negative switch belongs to the library too and would
  // otherwise stay on for the next test.
  ~DispatchTest() override {
    QvVCamera_SetCamera(-1);
    QvVCameraWhite2Black(0);
  }

  // Declared before scope_, which refers to it: members are destroyed in reverse order, so the
  // drivers outlast their use as the binding source. The same holds for clock_ and scoped_clock_.
  RecordingDrivers drivers_;
  camera_api::ScopedDriverBindingSource scope_{drivers_};
  // Id 28's exposure wait sleeps on this clock, which moves by itself.
  platform::ManualClock clock_{0, true};
  platform::ScopedClock scoped_clock_{clock_};
};

TEST_F(DispatchTest, EachExportReachesADriverExactlyForTheIdsItServes) {
  // Three ids outside the table, then 0 to 38, which takes in the gaps between the models and the
  // first number after the last one.
  std::vector<int> ids{-1, 100, -7};
  for (int id = 0; id <= 38; ++id)
    ids.push_back(id);
  for (const ServedCase& c : ServedCases()) {
    for (int id : ids) {
      SCOPED_TRACE(std::string(c.name) + " id " + std::to_string(id));
      Recorded() = {};
      // The value the drivers store in out-parameters. It must not be 0: id 28 would go on polling
      // for its exposure time, and GetMaxExposureTime would look as if it had not been served.
      Recorded().writes = 3;
      QvVCamera_SetCamera(id);
      const Answer answer = c.call();
      if (c.served.contains(id)) {
        EXPECT_FALSE(Recorded().calls.empty());
        // The out value is left unchecked here because some ids remap it: id 35 turns a frame
        // speed of 3 into 0. The Adaptations cases check such values.
        EXPECT_EQ(answer.result, 1);
      } else {
        // Nothing is called and nothing written; Play answers 0 like the rest.
        // Id 0 goes to the video-device back end instead, whose UnInit
        // answers 1 whether or not it had a device open.
        const bool back_end_uninit = id == 0 && std::string_view(c.name) == "UnInit";
        EXPECT_EQ(Recorded().calls, std::vector<std::string>{});
        EXPECT_EQ(answer, (Answer{back_end_uninit ? 1 : 0, kUntouched}));
      }
    }
  }
}

TEST_F(DispatchTest, AFailedDriverCallLeavesOutParametersAlone) {
  for (const ServedCase& c : ServedCases()) {
    if (!c.has_out)
      continue;
    for (int id : c.served) {
      SCOPED_TRACE(std::string(c.name) + " id " + std::to_string(id));
      // Success is exactly 1. The 2 shows that another nonzero result counts as a failure too, and
      // all three have to reach the caller unchanged.
      for (int failure : {-1, 0, 2}) {
        Recorded() = {};
        Recorded().result = failure;
        // Id 31, for one, reports a driver speed of 0 as 1, so a remap that ran in spite of the
        // failure would show in the out value.
        Recorded().writes = 0;  // what a remap would turn into something else
        QvVCamera_SetCamera(id);
        EXPECT_EQ(c.call(), (Answer{failure, kUntouched}));
      }
    }
  }
}

// One export called for one id, with the exact driver calls expected, in order and with their
// arguments.
struct AdaptationCase {
  const char* name;
  int id;
  Call call;
  // The number before the colon names the driver that took the call. It can differ from the camera
  // id: SetAeTarget for id 16 arrives as "10:SetAeTarget(5)".
  std::vector<std::string> calls;
  Answer answer;
  // Handed out one after the other as the drivers write. With {0, 0, 40} the first two exposure
  // reads of id 28 give 0 and the third gives 40.
  std::vector<double> driver_writes = {};
};

// Shown by GoogleTest as the parameter of a case, which would be hard to tell apart by its raw
// bytes.
void PrintTo(const AdaptationCase& c, std::ostream* os) {
  *os << c.name << " id " << c.id;
}

// Takes the parameter through WithParamInterface because DispatchTest already derives from
// ::testing::Test. TestWithParam would bring in that base a second time.
class Adaptations : public DispatchTest, public ::testing::WithParamInterface<AdaptationCase> {};

TEST_P(Adaptations, CallsTheModelsOwnFormAndMapsTheAnswer) {
  const AdaptationCase& c = GetParam();
  // Set before the call, since the drivers consume these values while it runs. GoogleTest builds a
  // new fixture for each case, so the record is otherwise empty here.
  Recorded().next_writes = c.driver_writes;
  QvVCamera_SetCamera(c.id);
  EXPECT_EQ(c.call(), c.answer);
  EXPECT_EQ(Recorded().calls, c.calls);
}

// The arguments 3, 17 and 34 all differ, so a swapped order shows. Id 27 takes its flag before the
// second window, id 29 takes no callback, and id 14 has its region set before Init.
Call Init() {
  return [] { return Answer{QvVCameraInit(3, Window(17), Window(34)), kUntouched}; };
}
// 300 does not fit in a byte, which brings out how the models differ: id 1 gets 300, id 27 gets
// 300 - 256 = 44, id 25 gets 0 and id 36 gets no such argument at all.
Call Capture() {
  return [] { return Answer{QvVCameraCaptureFile("snap", 3, 300), kUntouched}; };
}
// Ids 30 and 37 expect a further argument of 1 after the size, while id 29 takes the four
// arguments as they are.
Call Decode() {
  return [] { return Answer{QvVCameraDecode(raw_buffer, rgb_buffer, 640, 480), kUntouched}; };
}
// Used around the limits of id 25, which picks a frame speed from the time and sets it first: 108
// ms gives speed 0, 109 to 218 give 1, 219 to 436 give 2, and 437 gives 3. Id 24 sets the time
// alone.
Call SetExposure(unsigned ms) {
  return Set(&QvVCameraSetExposureTime, ms);
}
// Host and driver number the speeds differently on some models. Host speed 0 is driver speed 2 on
// id 30, id 31 swaps 0 and 1 and keeps 2, and id 1 passes 0 through.
Call SetSpeed(int speed) {
  return Set(&QvVCameraSetFrameSpeed, speed);
}
// Keeps the time itself, unlike the served case, so that the limit of id 31 shows: 40000 is cut to
// 27000 and 26999 stays. Id 37 passes 40000 on.
Call MaxExposure() {
  return [] { return Answer{QvVCameraGetMaxExposureTime(), kUntouched}; };
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Lifecycle, Adaptations, ::testing::Values(
    AdaptationCase{"Init", 1, Init(), {"1:InitWithFlag(cb,3,w17,w34,1)"}, {1, kUntouched}},
    AdaptationCase{"Init", 26, Init(), {"26:InitWithFlag(cb,3,w17,w34,1)"}, {1, kUntouched}},
    AdaptationCase{"Init", 10, Init(), {"10:InitWithFlag(cb,3,w17,w34,0)"}, {1, kUntouched}},
    AdaptationCase{"Init", 14, Init(), {"14:SetROI(624,100,800,500)", "14:Init(cb,3,w17,w34)"},
                   {1, kUntouched}},
    AdaptationCase{"Init", 27, Init(), {"27:InitFlagBeforeNotify(cb,3,w17,1,w34)"},
                   {1, kUntouched}},
    AdaptationCase{"Init", 29, Init(), {"29:InitWithoutCallback(3,w17,w34)"}, {1, kUntouched}},
    AdaptationCase{"Init", 36, Init(), {"36:Init(cb,3,w17,w34)"}, {1, kUntouched}},
    AdaptationCase{"Play", 17, [] { return Answer{QvVCameraPlay(), kUntouched}; },
                   {"17:SetLongExpPower(1)", "17:Play()"}, {1, kUntouched}},
    AdaptationCase{"Decode", 30, Decode(), {"30:DecodeLive(p,p,640,480,1)"}, {1, kUntouched}},
    AdaptationCase{"Decode", 37, Decode(), {"37:DecodeLive(p,p,640,480,1)"}, {1, kUntouched}},
    AdaptationCase{"Decode", 29, Decode(), {"29:Decode(p,p,640,480)"}, {1, kUntouched}},
    AdaptationCase{"CaptureFile", 1, Capture(), {"1:CaptureFile('snap',3,300)"}, {1, kUntouched}},
    AdaptationCase{"CaptureFile", 30, Capture(), {"30:CaptureFile('snap',3,300)"},
                   {1, kUntouched}},
    AdaptationCase{"CaptureFile", 27, Capture(), {"27:CaptureFileByteMode('snap',3,44)"},
                   {1, kUntouched}},
    AdaptationCase{"CaptureFile", 25, Capture(), {"25:CaptureFile('snap',3,0)"}, {1, kUntouched}},
    AdaptationCase{"CaptureFile", 36, Capture(), {"36:CaptureFileNoMode('snap',3)"},
                   {1, kUntouched}},
    AdaptationCase{"GetImageData", 32, Set(&QvVCameraGetImageData, rgb_buffer),
                   {"32:GetImageDataRGB24(p)"}, {1, kUntouched}},
    AdaptationCase{"GetImageData", 30, Set(&QvVCameraGetImageData, rgb_buffer),
                   {"30:GetImageData(p)"}, {1, kUntouched}}));

// Row times that a driver gives as a fraction are cut and not rounded: 74.9 becomes 74 on id 30,
// and 12.99 becomes 12 on id 28.
INSTANTIATE_TEST_SUITE_P(Parameters, Adaptations, ::testing::Values(
    AdaptationCase{"SetAeTarget", 16, Set(&QvVCameraSetAeTarget, 5), {"10:SetAeTarget(5)"},
                   {1, kUntouched}},
    AdaptationCase{"GetAeTarget", 16, Get(&QvVCameraGetAeTarget), {"10:GetAeTarget(p)"}, {1, 60},
                   {60}},
    AdaptationCase{"GetRowTime", 16, Get(&QvVCameraGetRowTime), {"10:GetRowTime(p)"}, {1, 75},
                   {75}},
    AdaptationCase{"GetRowTime", 30, Get(&QvVCameraGetRowTime), {"30:GetRowTimeFloat(p)"},
                   {1, 74}, {74.9}},
    AdaptationCase{"GetRowTime", 28, Get(&QvVCameraGetRowTime), {"28:GetRowTimeFloat(p)"},
                   {1, 12}, {12.99}},
    AdaptationCase{"GetRowTime", 29, Get(&QvVCameraGetRowTime), {"29:GetRowTime(p)"}, {1, 75},
                   {75}},
    AdaptationCase{"SetExposureTime", 25, SetExposure(108),
                   {"25:SetFrameSpeed(0)", "25:SetExposureTime(108)"}, {1, kUntouched}},
    AdaptationCase{"SetExposureTime", 25, SetExposure(109),
                   {"25:SetFrameSpeed(1)", "25:SetExposureTime(109)"}, {1, kUntouched}},
    AdaptationCase{"SetExposureTime", 25, SetExposure(218),
                   {"25:SetFrameSpeed(1)", "25:SetExposureTime(218)"}, {1, kUntouched}},
    AdaptationCase{"SetExposureTime", 25, SetExposure(219),
                   {"25:SetFrameSpeed(2)", "25:SetExposureTime(219)"}, {1, kUntouched}},
    AdaptationCase{"SetExposureTime", 25, SetExposure(436),
                   {"25:SetFrameSpeed(2)", "25:SetExposureTime(436)"}, {1, kUntouched}},
    AdaptationCase{"SetExposureTime", 25, SetExposure(437),
                   {"25:SetFrameSpeed(3)", "25:SetExposureTime(437)"}, {1, kUntouched}},
    AdaptationCase{"SetExposureTime", 24, SetExposure(20), {"24:SetExposureTime(20)"},
                   {1, kUntouched}},
    AdaptationCase{"GetExposureTime", 28, Get(&QvVCameraGetExposureTime),
                   {"28:GetExposureTime(p)", "28:GetExposureTime(p)", "28:GetExposureTime(p)"},
                   {1, 40}, {0, 0, 40}},
    AdaptationCase{"SetDataWide", 10, Set(&QvVCameraSetDataWide, 1), {"10:SetDataDataWide(1)"},
                   {1, kUntouched}},
    AdaptationCase{"GetDataWide", 10, Get(&QvVCameraGetDataWide), {"10:GetDataDataWide(p)"},
                   {1, 1}, {1}},
    AdaptationCase{"GetDataWide", 36, Get(&QvVCameraGetDataWide), {"36:GetDataWide(p)"}, {1, 1},
                   {1}},
    AdaptationCase{"SetSpeedMode", 31, Set(&QvVCameraSetSpeedMode, 0), {"31:SetFrameSpeed(0)"},
                   {1, kUntouched}},
    AdaptationCase{"GetSpeedMode", 28, Get(&QvVCameraGetSpeedMode), {"28:GetFrameSpeed(p)"},
                   {1, 3}, {3}},
    AdaptationCase{"ReStartLongExpTime", 12, Set(&QvVCameraReStartLongExpTime, 1),
                   {"12:CancelLongExposure(1)"}, {1, kUntouched}},
    AdaptationCase{"ReStartLongExpTime", 36, Set(&QvVCameraReStartLongExpTime, 0),
                   {"36:RestartLongExposure(0)"}, {1, kUntouched}},
    AdaptationCase{"GetMaxExposureTime", 31, MaxExposure(), {"31:GetMaxExposure(p)"},
                   {27000, kUntouched}, {40000}},
    AdaptationCase{"GetMaxExposureTime", 31, MaxExposure(), {"31:GetMaxExposure(p)"},
                   {26999, kUntouched}, {26999}},
    AdaptationCase{"GetMaxExposureTime", 37, MaxExposure(), {"37:GetMaxExposureTime(p)"},
                   {40000, kUntouched}, {40000}},
    AdaptationCase{"GetMaxExposureTime", 8, MaxExposure(), {}, {0, kUntouched}},
    AdaptationCase{"SetGain", 30, [] { return Answer{QvVCameraSetGain(1, 2, 300), kUntouched}; },
                   {"30:SetGain(1,2,300)"}, {1, kUntouched}},
    AdaptationCase{"GetMirror", 30, [] {
                     int on = kUntouched;
                     // The members of a braced list are evaluated from left to right, so on is
                     // read after the call has written it.
                     return Answer{QvVCameraGetMirror(1, &on), on};
                   }, {"30:GetMirror(1,p)"}, {1, 1}, {1}}));

// The host's speed numbers against the drivers' own, both ways.
INSTANTIATE_TEST_SUITE_P(SpeedRemaps, Adaptations, ::testing::Values(
    AdaptationCase{"SetFrameSpeed 0", 30, SetSpeed(0), {"30:SetFrameSpeed(2)"}, {1, kUntouched}},
    AdaptationCase{"SetFrameSpeed 1", 30, SetSpeed(1), {"30:SetFrameSpeed(1)"}, {1, kUntouched}},
    AdaptationCase{"SetFrameSpeed 0", 36, SetSpeed(0), {"36:SetFrameSpeed(2)"}, {1, kUntouched}},
    AdaptationCase{"SetFrameSpeed 0", 32, SetSpeed(0), {"32:SetFrameSpeed(2)"}, {1, kUntouched}},
    AdaptationCase{"SetFrameSpeed 0", 31, SetSpeed(0), {"31:SetFrameSpeed(1)"}, {1, kUntouched}},
    AdaptationCase{"SetFrameSpeed 1", 31, SetSpeed(1), {"31:SetFrameSpeed(0)"}, {1, kUntouched}},
    AdaptationCase{"SetFrameSpeed 2", 31, SetSpeed(2), {"31:SetFrameSpeed(2)"}, {1, kUntouched}},
    AdaptationCase{"SetFrameSpeed 0", 1, SetSpeed(0), {"1:SetFrameSpeed(0)"}, {1, kUntouched}},
    AdaptationCase{"GetFrameSpeed 2", 30, Get(&QvVCameraGetFrameSpeed), {"30:GetFrameSpeed(p)"},
                   {1, 0}, {2}},
    AdaptationCase{"GetFrameSpeed 1", 30, Get(&QvVCameraGetFrameSpeed), {"30:GetFrameSpeed(p)"},
                   {1, 1}, {1}},
    AdaptationCase{"GetFrameSpeed 3", 35, Get(&QvVCameraGetFrameSpeed), {"35:GetFrameSpeed(p)"},
                   {1, 0}, {3}},
    AdaptationCase{"GetFrameSpeed 0", 31, Get(&QvVCameraGetFrameSpeed), {"31:GetFrameSpeed(p)"},
                   {1, 1}, {0}},
    AdaptationCase{"GetFrameSpeed 1", 31, Get(&QvVCameraGetFrameSpeed), {"31:GetFrameSpeed(p)"},
                   {1, 0}, {1}},
    AdaptationCase{"GetFrameSpeed 5", 31, Get(&QvVCameraGetFrameSpeed), {"31:GetFrameSpeed(p)"},
                   {1, 0}, {5}},
    AdaptationCase{"GetFrameSpeed 1", 32, Get(&QvVCameraGetFrameSpeed), {"32:GetFrameSpeed(p)"},
                   {1, 0}, {1}},
    AdaptationCase{"GetFrameSpeed 1", 33, Get(&QvVCameraGetFrameSpeed), {"33:GetFrameSpeed(p)"},
                   {1, 1}, {1}},
    AdaptationCase{"GetFrameSpeed 3", 33, Get(&QvVCameraGetFrameSpeed), {"33:GetFrameSpeed(p)"},
                   {1, 0}, {3}},
    AdaptationCase{"GetFrameSpeed 3", 36, Get(&QvVCameraGetFrameSpeed), {"36:GetFrameSpeed(p)"},
                   {1, 0}, {3}},
    AdaptationCase{"GetFrameSpeed 3", 1, Get(&QvVCameraGetFrameSpeed), {"1:GetFrameSpeed(p)"},
                   {1, 3}, {3}}));
// clang-format on

TEST_F(DispatchTest, Id28ExposureWaitEndsOnAFailureOrAfterTwoSeconds) {
  QvVCamera_SetCamera(28);
  unsigned ms = kUntouched;

  // A driver that keeps answering "not measured yet": 2 s of 5 ms polls.
  Recorded().writes = 0;
  // Time is measured on the manual clock, which moves forward when the code sleeps, so the test
  // does not take two real seconds.
  const std::uint64_t start = clock_.NowMs();
  // Running out of time is no failure: the answer is still 1, and the caller has to recognise the
  // 0 in ms as not measured.
  EXPECT_EQ(QvVCameraGetExposureTime(&ms), 1);
  // One call at the start and one after each pause of 5 ms: 2000 / 5 = 400 further calls.
  EXPECT_EQ(Recorded().calls.size(), 1u + 400u);
  EXPECT_EQ(clock_.NowMs() - start, 2000u);
  EXPECT_EQ(ms, 0u);

  // A driver that fails stops the wait at once and writes nothing.
  Recorded() = {};
  // 0 is also what "not measured yet" looks like, so the result alone can end the wait here.
  Recorded().writes = 0;
  Recorded().result = -1;
  ms = kUntouched;
  EXPECT_EQ(QvVCameraGetExposureTime(&ms), -1);
  EXPECT_EQ(Recorded().calls.size(), 1u);
  EXPECT_EQ(ms, kUntouched);
}

TEST_F(DispatchTest, WithoutACameraPlayAndTheRestAnswerZero) {
  QvVCamera_SetCamera(-1);
  EXPECT_EQ(QvVCameraPlay(), 0);
  EXPECT_EQ(QvVCameraStop(), 0);
  EXPECT_EQ(QvVCameraGrabFrame(raw_buffer), 0);
  EXPECT_EQ(QvVCameraInit(0, nullptr, nullptr), 0);
  // 0 is also the answer for a model without this call, such as id 8, so it does not tell a caller
  // whether a camera is selected.
  EXPECT_EQ(QvVCameraGetMaxExposureTime(), 0u);
  EXPECT_TRUE(Recorded().calls.empty());
}

// Binding a driver fails the way an exhausted heap makes it fail.
class ThrowingDrivers : public camera_api::DriverBindingSource {
 public:
  // Throws before any driver operation is found, so the exception starts inside the export that
  // asked for the binding.
  const camera_api::DriverBinding& For(int) override { throw std::bad_alloc(); }
};

// An exception must not leave an export. It is turned into the answer 0, as for an id the export
// does not serve, and its text goes to the report hook.
TEST(ExportGuard, AnExceptionBehindAnExportBecomesItsNotServedAnswer) {
  ThrowingDrivers drivers;
  camera_api::ScopedDriverBindingSource scope(drivers);
  std::vector<std::string> reports;
  // The lambda keeps a reference to reports and must not stay installed after that vector is gone,
  // hence the previous hook is kept to be put back.
  const platform::ReportHook previous = platform::SetReportHook(
      [&](std::string_view text, platform::ReportKind) { reports.emplace_back(text); });
  for (const ServedCase& c : ServedCases()) {
    SCOPED_TRACE(c.name);
    reports.clear();
    // The set is ordered, so this is the lowest id served. It has to be a served id, since the
    // exception comes from looking up a driver.
    QvVCamera_SetCamera(*c.served.begin());
    // Nothing reaches the host but the answer, and nothing is written.
    EXPECT_EQ(c.call(), (Answer{0, kUntouched}));
    // Exactly one report for each export. The check stops the test on a mismatch because the next
    // line reads the first element.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("bad_alloc"), std::string::npos) << reports[0];
  }
  QvVCamera_SetCamera(-1);
  platform::SetReportHook(previous);
}

// The negative image, run the way a driver runs the callback: inside Decode,
// after the frame is converted.
class NegativeImage : public DispatchTest {
 protected:
  // Takes the frame by value and returns the changed copy, so a test can compare it with its own
  // original. The callback gets nothing but a pointer and learns the size from the current camera,
  // which is why the id is set first.
  std::vector<unsigned char> Invert(int id, std::vector<unsigned char> frame) {
    QvVCamera_SetCamera(id);
    camera_api::InvertFrameCallback(frame.data());
    return frame;
  }
};

TEST_F(NegativeImage, InvertsEachPixelsThreeBytesWhileSwitchedOn) {
  // 2 x 1 pixels of three bytes make 6 bytes. The seventh, 0x77, lies behind the image and shows
  // whether the loop runs too far.
  const std::vector<unsigned char> frame{0x00, 0x10, 0xFF, 0x20, 0x30, 0x40, 0x77};
  Recorded().next_writes = {2, 1};  // GetImageSize: 2 x 1
  EXPECT_EQ(Invert(30, frame), frame) << "switched off";

  EXPECT_EQ(QvVCameraWhite2Black(1), 1);
  Recorded().next_writes = {2, 1};
  // The byte past the frame stays as it is.
  EXPECT_EQ(Invert(30, frame),
            (std::vector<unsigned char>{0xFF, 0xEF, 0x00, 0xDF, 0xCF, 0xBF, 0x77}));
  // One size query for both runs: while switched off, the callback returns without asking the
  // driver.
  EXPECT_EQ(Recorded().calls, std::vector<std::string>{"30:GetImageSize(p,p)"});
}

TEST_F(NegativeImage, InvertsSixBytesPerPixelWhileTheCcdDriverDeliversSixteenBitSamples) {
  QvVCameraWhite2Black(1);
  // 2 x 1 pixels of six bytes take 12 of the 13 bytes, and 0x10 inverts to 0xEF. The last byte
  // again guards the end.
  std::vector<unsigned char> frame(13, 0x10);
  Recorded().next_writes = {2, 1, 1};  // 2 x 1, then GetDataWide: 16-bit
  std::vector<unsigned char> expected(12, 0xEF);
  expected.push_back(0x10);
  EXPECT_EQ(Invert(36, frame), expected);

  // The width of the samples is asked for with every frame, so the same camera now has 6 bytes
  // inverted and the other 7 left at 0x10.
  Recorded().next_writes = {2, 1, 0};  // 8-bit samples: 3 bytes per pixel
  std::vector<unsigned char> narrow(6, 0xEF);
  narrow.resize(13, 0x10);
  EXPECT_EQ(Invert(36, frame), narrow);
}

TEST_F(NegativeImage, LeavesTheFrameAloneWithoutAnImageSize) {
  // Switched on, so that an unchanged frame is due to the missing size and not to the switch.
  QvVCameraWhite2Black(1);
  const std::vector<unsigned char> frame{1, 2, 3, 4, 5, 6};
  Recorded().result = -1;
  EXPECT_EQ(Invert(30, frame), frame);
  // The driver succeeds again, which leaves the height of 0 as the one reason to do nothing. The
  // last case has no camera to ask.
  Recorded().result = 1;
  Recorded().next_writes = {2, 0};
  EXPECT_EQ(Invert(30, frame), frame);
  EXPECT_EQ(Invert(-1, frame), frame);
}

}  // namespace
