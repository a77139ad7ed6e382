// The two driver libraries as built: their dynamic symbol tables, and every
// export while the library is not initialised.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "drivers/common/export_support.h"
#include "platform/wintypes.h"
#include "sim/simulated_bus.h"

namespace {

// The operations every model driver exports (Init first).
const std::vector<std::string> kCommonOperations = {"Init",
                                                    "UnInit",
                                                    "Play",
                                                    "Pause",
                                                    "Stop",
                                                    "GrabFrame",
                                                    "Decode",
                                                    "GetImageSize",
                                                    "GetImageDataRGB24",
                                                    "GetImageData",
                                                    "CaptureFile",
                                                    "SetAeState",
                                                    "GetAeState",
                                                    "SetAeTarget",
                                                    "GetAeTarget",
                                                    "SetExposureTime",
                                                    "GetExposureTime",
                                                    "GetRowTime",
                                                    "SetAnalogGain",
                                                    "GetAnalogGain",
                                                    "SetFrameSpeed",
                                                    "GetFrameSpeed",
                                                    "SetMirror",
                                                    "GetMirror",
                                                    "SetGamma",
                                                    "GetGamma",
                                                    "SetContrast",
                                                    "GetContrast",
                                                    "SaveParameter",
                                                    "ReadParameter",
                                                    "GetCurrentParameterTeam",
                                                    "SetVideoMessage",
                                                    "DisplayEnable",
                                                    "CalcFlatFielding",
                                                    "GetCalcFlatFieldingState",
                                                    "SetFlatFieldingState",
                                                    "GetFlatFieldingState",
                                                    "SetLevelsValues",
                                                    "GetLevelsValues",
                                                    "SetAutoLevelsState",
                                                    "GetAutoLevelsState",
                                                    "GetLevelsCounts"};
// Five names on top of the 42 common ones; a new export of this library belongs here and needs a
// case in UninitCases as well.
const std::vector<std::string> kXomIIOperations = {"SetBlackLevel", "GetBlackLevel", "SetDataWide",
                                                   "GetDataWide", "RestartLongExposure"};
// Eleven names on top of the common ones, under the same rule.
const std::vector<std::string> kXavOperations = {"SetAWBState",
                                                 "GetAWBState",
                                                 "GetAWBStateResult",
                                                 "SetGain",
                                                 "GetGain",
                                                 "SetSaturation",
                                                 "GetSaturation",
                                                 "SetColorEnhancement",
                                                 "GetColorEnhancement",
                                                 "SetMonochrome",
                                                 "GetMonochrome"};

// own is a reference, so the list it is bound to must outlive the object. The lists stand above
// the two constants in this file and are therefore initialised before them.
struct Library {
  const char* path;
  const char* prefix;
  const std::vector<std::string>& own;
};

// The tests tell the libraries apart by the address of these constants, so pass pointers to them
// and not copies: a copy of kXomII would be treated as the other library.
const Library kXomII{XOMII_LIBRARY, "QvXomIIBWCamera", kXomIIOperations};
const Library kXav{XAV_LIBRARY, "QvXavCCamera", kXavOperations};

// Joins prefix and operation, giving for instance QvXomIIBWCameraInit. An operation listed twice
// collapses in the set and is then caught by the count in the test.
std::set<std::string> ExpectedNames(const Library& library) {
  std::set<std::string> names;
  for (const auto& op : kCommonOperations)
    names.insert(library.prefix + op);
  for (const auto& op : library.own)
    names.insert(library.prefix + op);
  return names;
}

// The defined names of the library's dynamic symbol table, as nm reads it.
std::set<std::string> DynamicSymbols(const char* path) {
  std::set<std::string> names;
  // Only defined names count, since imported ones also stand in the dynamic table. The quotes keep
  // a path with spaces in one piece.
  const std::string command = std::string("nm -D --defined-only '") + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  // If the command cannot be started the set stays empty, which can never equal the expected
  // names, so the test fails instead of passing unseen.
  if (pipe == nullptr)
    return names;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    char address[64], type[8], name[900];
    // A line has the form address, type, name; lines with fewer fields are skipped. The widths are
    // one less than the buffers to leave room for the terminator. The type is not looked at, so a
    // stray data symbol counts as an export too.
    if (std::sscanf(line, "%63s %7s %899s", address, type, name) == 3)
      names.insert(name);
  }
  pclose(pipe);
  return names;
}

TEST(DriverSymbols, EachLibraryExportsExactlyItsOwnSet) {
  for (const Library* library : {&kXomII, &kXav}) {
    SCOPED_TRACE(library->prefix);
    const std::set<std::string> expected = ExpectedNames(*library);
    // 42 common operations plus 5 make 47, and plus 11 make 53. The fixed numbers catch a change
    // to the lists that the comparison below would only follow.
    EXPECT_EQ(expected.size(), library == &kXomII ? 47u : 53u);
    // Comparing whole sets catches both a missing export and a helper symbol that has become
    // visible.
    EXPECT_EQ(DynamicSymbols(library->path), expected);
  }
}

// Out-parameters filled with a pattern, to see that nothing was written.
struct OutParams {
  // Sized for the widest use: GetGain takes three ints, GetLevelsCounts gets the 256 counts, and
  // Decode splits the buffer into two halves of 32 bytes.
  std::array<int, 3> ints;
  BYTE byte;
  WORD word;
  unsigned milliseconds;
  float row_time;
  std::array<int, 256> counts;
  std::array<unsigned char, 64> buffer;

  static OutParams Pattern() {
    OutParams p;
    // The fill covers the padding between members too, because the test compares the whole object
    // with memcmp. The byte is not zero, so an export that clears its result is noticed.
    std::memset(&p, 0x5A, sizeof p);
    return p;
  }
};

// Loads a driver library and calls its exports by name. Because nothing unloads it, a later object
// for the same path gets the same loaded library with its state, so a test that initialises one
// must also call UnInit.
class UninitialisedLibrary {
 public:
  explicit UninitialisedLibrary(const Library& library) : library_(library) {
    // RTLD_NOW resolves the library's functions at loading, so an unresolved one fails here and
    // not in the middle of a call. RTLD_LOCAL keeps the symbols of one driver from being used to
    // resolve those of the other.
    handle_ = dlopen(library.path, RTLD_NOW | RTLD_LOCAL);
  }
  // A driver library stays loaded for the rest of the process, as the camera
  // library keeps it: its transports live until the process ends.
  ~UninitialisedLibrary() = default;
  bool Loaded() const { return handle_ != nullptr; }

  // The function type is made up from the types of the arguments passed, and nothing checks it
  // against the export. That is why callers write 10u, WORD{64} or a typed null pointer: a bare
  // nullptr would be deduced as its own type.
  template <typename R, typename... A>
  R Call(const std::string& op, A... args) {
    void* symbol = dlsym(handle_, (library_.prefix + op).c_str());
    EXPECT_NE(symbol, nullptr) << op;
    // A missing export is recorded as a failure and the call answers R{}, which is 0 for int and
    // matches none of the codes the tests expect.
    if (symbol == nullptr)
      return R{};
    return reinterpret_cast<R (*)(A...)>(symbol)(args...);
  }

 private:
  const Library& library_;
  void* handle_ = nullptr;
};

// One export with the answer expected from each library and a lambda that calls it with suitable
// arguments; pointers go into OutParams so that writes can be detected.
struct UninitCase {
  const char* op;
  int xomii;  // 0: not an export of this library
  int xav;
  std::function<int(UninitialisedLibrary&, OutParams&)> call;
};

// 0 is free to mean "not exported" because no export in the table is expected to answer 0.
constexpr int kNone = 0;

std::vector<UninitCase> UninitCases() {
  using L = UninitialisedLibrary;
  using O = OutParams;
  // The colour library answers -1 throughout, while the other mixes 2 and -1 by operation, so each
  // code is listed and not derived. Init is absent because it would end the uninitialised state;
  // the test counts it as covered on its own.
  return {
      {"UnInit", 2, -1, [](L& l, O&) { return l.Call<int>("UnInit"); }},
      {"Play", 2, -1, [](L& l, O&) { return l.Call<int>("Play"); }},
      {"Pause", 2, -1, [](L& l, O&) { return l.Call<int>("Pause"); }},
      {"Stop", 2, -1, [](L& l, O&) { return l.Call<int>("Stop"); }},
      {"GrabFrame", 2, -1, [](L& l, O& o) { return l.Call<int>("GrabFrame", o.buffer.data()); }},
      {"Decode", 2, -1,
       [](L& l, O& o) {
         // A 4 x 4 frame needs 16 bytes at one byte per pixel. Source and destination are separate
         // halves of the buffer, so a write to either shows up in the pattern.
         return l.Call<int>("Decode", o.buffer.data(), o.buffer.data() + 32, 4, 4, 1);
       }},
      {"GetImageSize", 2, -1,
       [](L& l, O& o) { return l.Call<int>("GetImageSize", &o.ints[0], &o.ints[1]); }},
      {"GetImageDataRGB24", -1, -1,
       [](L& l, O& o) { return l.Call<int>("GetImageDataRGB24", o.buffer.data()); }},
      {"GetImageData", -1, -1,
       [](L& l, O& o) { return l.Call<int>("GetImageData", o.buffer.data()); }},
      {"SetAeState", 2, -1, [](L& l, O&) { return l.Call<int>("SetAeState", 1); }},
      {"GetAeState", 2, -1, [](L& l, O& o) { return l.Call<int>("GetAeState", &o.ints[0]); }},
      {"SetAeTarget", 2, -1, [](L& l, O&) { return l.Call<int>("SetAeTarget", 100); }},
      {"GetAeTarget", 2, -1, [](L& l, O& o) { return l.Call<int>("GetAeTarget", &o.byte); }},
      {"SetExposureTime", 2, -1, [](L& l, O&) { return l.Call<int>("SetExposureTime", 10u); }},
      {"GetExposureTime", 2, -1,
       [](L& l, O& o) { return l.Call<int>("GetExposureTime", &o.milliseconds); }},
      {"GetRowTime", 2, -1, [](L& l, O& o) { return l.Call<int>("GetRowTime", &o.row_time); }},
      {"SetAnalogGain", 2, -1, [](L& l, O&) { return l.Call<int>("SetAnalogGain", 20); }},
      {"GetAnalogGain", 2, -1, [](L& l, O& o) { return l.Call<int>("GetAnalogGain", &o.word); }},
      {"SetFrameSpeed", 2, -1, [](L& l, O&) { return l.Call<int>("SetFrameSpeed", 1); }},
      {"GetFrameSpeed", 2, -1, [](L& l, O& o) { return l.Call<int>("GetFrameSpeed", &o.byte); }},
      {"SetMirror", 2, -1, [](L& l, O&) { return l.Call<int>("SetMirror", 0, 1); }},
      {"GetMirror", 2, -1, [](L& l, O& o) { return l.Call<int>("GetMirror", 0, &o.ints[0]); }},
      {"SetGamma", -1, -1, [](L& l, O&) { return l.Call<int>("SetGamma", 100); }},
      {"GetGamma", -1, -1, [](L& l, O& o) { return l.Call<int>("GetGamma", &o.byte); }},
      {"SetContrast", 2, -1, [](L& l, O&) { return l.Call<int>("SetContrast", 10); }},
      {"GetContrast", 2, -1, [](L& l, O& o) { return l.Call<int>("GetContrast", &o.byte); }},
      {"SaveParameter", 2, -1, [](L& l, O&) { return l.Call<int>("SaveParameter", 0); }},
      {"ReadParameter", 2, -1, [](L& l, O&) { return l.Call<int>("ReadParameter", 0); }},
      {"GetCurrentParameterTeam", 2, -1,
       [](L& l, O& o) { return l.Call<int>("GetCurrentParameterTeam", &o.byte); }},
      {"SetVideoMessage", 2, -1, [](L& l, O&) { return l.Call<int>("SetVideoMessage", 1200); }},
      {"DisplayEnable", 2, -1, [](L& l, O&) { return l.Call<int>("DisplayEnable", 0); }},
      {"CalcFlatFielding", -1, -1, [](L& l, O&) { return l.Call<int>("CalcFlatFielding"); }},
      {"GetCalcFlatFieldingState", -1, -1,
       [](L& l, O& o) { return l.Call<int>("GetCalcFlatFieldingState", &o.ints[0], &o.ints[1]); }},
      {"SetFlatFieldingState", -1, -1,
       [](L& l, O&) { return l.Call<int>("SetFlatFieldingState", 1); }},
      {"GetFlatFieldingState", -1, -1,
       [](L& l, O& o) { return l.Call<int>("GetFlatFieldingState", &o.ints[0]); }},
      {"SetLevelsValues", -1, -1,
       [](L& l, O&) { return l.Call<int>("SetLevelsValues", 300, 100); }},
      {"GetLevelsValues", -1, -1,
       [](L& l, O& o) { return l.Call<int>("GetLevelsValues", &o.ints[0], &o.ints[1]); }},
      {"SetAutoLevelsState", -1, -1, [](L& l, O&) { return l.Call<int>("SetAutoLevelsState", 1); }},
      {"GetAutoLevelsState", -1, -1,
       [](L& l, O& o) { return l.Call<int>("GetAutoLevelsState", &o.ints[0]); }},
      {"GetLevelsCounts", -1, -1,
       [](L& l, O& o) { return l.Call<int>("GetLevelsCounts", o.counts.data()); }},
      // CaptureFile differs in its arguments.
      {"CaptureFile", 2, kNone,
       [](L& l, O&) { return l.Call<int>("CaptureFile", "uninit_capture", 15); }},
      {"CaptureFile", kNone, -1,
       [](L& l, O&) { return l.Call<int>("CaptureFile", "uninit_capture", 15, 0); }},
      {"SetBlackLevel", -1, kNone, [](L& l, O&) { return l.Call<int>("SetBlackLevel", 5); }},
      {"GetBlackLevel", -1, kNone,
       [](L& l, O& o) { return l.Call<int>("GetBlackLevel", &o.ints[0]); }},
      {"SetDataWide", -1, kNone, [](L& l, O&) { return l.Call<int>("SetDataWide", 1); }},
      {"GetDataWide", -1, kNone, [](L& l, O& o) { return l.Call<int>("GetDataWide", &o.ints[0]); }},
      {"RestartLongExposure", -1, kNone,
       [](L& l, O&) { return l.Call<int>("RestartLongExposure", 1); }},
      {"SetAWBState", kNone, -1, [](L& l, O&) { return l.Call<int>("SetAWBState", 1); }},
      {"GetAWBState", kNone, -1, [](L& l, O& o) { return l.Call<int>("GetAWBState", &o.ints[0]); }},
      {"GetAWBStateResult", kNone, -1,
       [](L& l, O& o) { return l.Call<int>("GetAWBStateResult", &o.ints[0], &o.ints[1]); }},
      {"SetGain", kNone, -1,
       [](L& l, O&) { return l.Call<int>("SetGain", WORD{64}, WORD{64}, WORD{64}); }},
      {"GetGain", kNone, -1,
       [](L& l, O& o) { return l.Call<int>("GetGain", &o.ints[0], &o.ints[1], &o.ints[2]); }},
      {"SetSaturation", kNone, -1, [](L& l, O&) { return l.Call<int>("SetSaturation", 100); }},
      {"GetSaturation", kNone, -1,
       [](L& l, O& o) { return l.Call<int>("GetSaturation", &o.byte); }},
      {"SetColorEnhancement", kNone, -1,
       [](L& l, O&) { return l.Call<int>("SetColorEnhancement", 1); }},
      {"GetColorEnhancement", kNone, -1,
       [](L& l, O& o) { return l.Call<int>("GetColorEnhancement", &o.ints[0]); }},
      {"SetMonochrome", kNone, -1, [](L& l, O&) { return l.Call<int>("SetMonochrome", 1); }},
      {"GetMonochrome", kNone, -1,
       [](L& l, O& o) { return l.Call<int>("GetMonochrome", &o.ints[0]); }},
  };
}

TEST(DriverExports, EveryExportOfAnUninitialisedLibraryAnswersItsCode) {
  for (const Library* library : {&kXomII, &kXav}) {
    SCOPED_TRACE(library->prefix);
    UninitialisedLibrary loaded(*library);
    ASSERT_TRUE(loaded.Loaded()) << dlerror();
    std::set<std::string> covered = {"Init"};
    for (const UninitCase& c : UninitCases()) {
      // The same table serves both libraries; this picks the column, and cases the library does
      // not export are skipped below.
      const int expected = library == &kXomII ? c.xomii : c.xav;
      if (expected == kNone)
        continue;
      SCOPED_TRACE(c.op);
      covered.insert(c.op);
      // A fresh pattern for each case, so a write by one export cannot be blamed on the next.
      OutParams out = OutParams::Pattern();
      EXPECT_EQ(c.call(loaded, out), expected);
      const OutParams untouched = OutParams::Pattern();
      // The return code is not enough: an export that refuses the call must also leave its
      // out-parameters alone.
      EXPECT_EQ(std::memcmp(&out, &untouched, sizeof out), 0);
    }
    // The name passed to CaptureFile is relative, so a file would have appeared in the working
    // directory.
    EXPECT_FALSE(std::filesystem::exists("uninit_capture.raw"));
    std::set<std::string> all(kCommonOperations.begin(), kCommonOperations.end());
    all.insert(library->own.begin(), library->own.end());
    // Ties the table to the name lists: an operation added to a list without a case here, or a
    // case with a wrong name, fails the test.
    EXPECT_EQ(covered, all);
  }
}

// Without a camera (and without simulation) Init fails and leaves the library
// as uninitialised as before.
TEST(DriverExports, InitWithoutCameraFailsCleanly) {
  for (const Library* library : {&kXomII, &kXav}) {
    SCOPED_TRACE(library->prefix);
    UninitialisedLibrary loaded(*library);
    ASSERT_TRUE(loaded.Loaded());
    // The null pointers are cast to void* so that the deduced function type has ordinary pointer
    // parameters.
    EXPECT_EQ(loaded.Call<int>("Init", static_cast<void*>(nullptr), 0, static_cast<void*>(nullptr),
                               static_cast<void*>(nullptr)),
              -1);
    // Play serves as the probe: each library must give the same code as before the failed Init, 2
    // or -1.
    EXPECT_EQ(loaded.Call<int>("Play"), library == &kXomII ? 2 : -1);
  }
}

// The libraries and the test share one simulated bus (its library is shared):
// what the test selects and breaks is what the loaded driver finds.
TEST(DriverLibraries, SeeTheSimulatedBusOfTheProcess) {
  // Pairs each library with the simulated model it looks for and the mode to start in; the colour
  // camera is started in mode 3.
  struct Case {
    const Library* library;
    sim::CameraModel model;
    int mode;
  };
  for (const Case& c :
       {Case{&kXomII, sim::CameraModel::kXomII, 0}, Case{&kXav, sim::CameraModel::kXav, 3}}) {
    SCOPED_TRACE(c.library->prefix);
    UninitialisedLibrary library(*c.library);
    ASSERT_TRUE(library.Loaded());
    sim::SimulatedBus& bus = sim::SimulatedBus::Instance();
    using Callback = int (*)(unsigned char*);
    bus.Select(c.model);
    // With the camera selected but absent, Init has to fail. This shows that what the test sets on
    // the bus reaches the loaded driver.
    bus.SetAbsent(true);
    EXPECT_EQ(library.Call<int>("Init", Callback{}, c.mode, HWND{}, HWND{}), -1);
    // Selecting the model again is what brings the camera back: the absent flag is not reset by a
    // call of its own, yet the next Init must succeed.
    bus.Select(c.model);
    EXPECT_EQ(library.Call<int>("Init", Callback{}, c.mode, HWND{}, HWND{}), 1);
    // A log with entries seen from the test's side shows that the driver used this bus object and
    // not a copy private to the library.
    EXPECT_FALSE(bus.RequestLog().empty());
    // Needed because the library stays loaded: skipping it would leave the driver initialised for
    // any later test in this process.
    EXPECT_EQ(library.Call<int>("UnInit"), 1);
    // Leaves no camera selected, which the test of Init without a camera depends on if it runs
    // later in the same process.
    bus.Select(sim::CameraModel::kNone);
  }
}

// Rows are (ms x 1000 + rowTime - 1) / rowTime with the fraction dropped, so a time that is not a
// whole number of rows is normally raised to the next one. The way back multiplies, divides by
// 1000 and drops the fraction.
TEST(ExposureConversion, MillisecondsToRowsAndBack) {
  struct Case {
    unsigned ms;
    float row_time;
    std::uint32_t rows;
  };
  // 4294967 ms is the largest time whose microseconds, 4294967000, still fit in 32 bits.
  const Case cases[] = {
      {0, 149.16f, 0},       // (rowTime - 1) / rowTime truncates to 0
      {1, 149.16f, 7},       // 1148.16 / 149.16
      {10, 97.0f, 104},      // (10000 + 96) / 97 rounds up to whole rows
      {10, 296.33334f, 34},  // a row time that is not a whole number
      {4294967, 74.58f, 57588723},
      // 4294968 ms x 1000 wraps to 704.
      {4294968, 149.16f, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    EXPECT_EQ(drivers::ExposureRowsFromMs(c.ms, c.row_time), c.rows);
  }
  // 1 ms became 7 rows above, and 7 rows give 1 ms again; 10 ms likewise survives the trip through
  // 104 or 34 rows. Rounding up one way and down the other is what makes these pairs agree.
  EXPECT_EQ(drivers::ExposureMsFromRows(7, 149.16f), 1u);       // 1.04412
  EXPECT_EQ(drivers::ExposureMsFromRows(104, 97.0f), 10u);      // 10.088
  EXPECT_EQ(drivers::ExposureMsFromRows(34, 296.33334f), 10u);  // 10.0753
  EXPECT_EQ(drivers::ExposureMsFromRows(0, 149.16f), 0u);
  // The product is about 5212390234 us, more than 32 bits can hold, so the conversion must not
  // pass through a 32-bit microsecond count; the result in milliseconds fits easily.
  EXPECT_EQ(drivers::ExposureMsFromRows(4368120, 1193.28f), 5212390u);
}

}  // namespace
