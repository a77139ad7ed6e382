// The camera library as it loads real driver libraries: a copy of
// libQvVCamera.so sits in a folder of spy drivers (one template, built per
// model with its prefix and argument forms), so what the spies record is what
// dlsym found under each real export name and which arguments arrived in
// which order. One spy (id 29's) is only on the library path, not beside.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "camera_api/qvvcamera.h"

namespace {

const std::string kSpyFolder = SPY_FOLDER;
const std::string kPathFolder = SPY_PATH_FOLDER;

// The camera library copy, loaded once for the whole test.
void* CameraLibrary() {
  // The static runs dlopen once, so the tests share this one copy and its state, and a failed load
  // stays null for the whole run. RTLD_NOW makes an unresolved symbol fail here instead of at a
  // later call.
  static void* handle = dlopen((kSpyFolder + "/libQvVCamera.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  return handle;
}

template <typename F>
F Export(const char* name) {
  void* symbol = CameraLibrary() != nullptr ? dlsym(CameraLibrary(), name) : nullptr;
  if (symbol == nullptr)
    ADD_FAILURE() << name << " is not exported";
  return reinterpret_cast<F>(symbol);
}
// Takes the signature from the header and the export's name from the same word, so the two cannot
// drift apart. decltype does not evaluate its operand; the call goes to the loaded copy.
#define QVV(name) Export<decltype(&name)>(#name)

// A spy the camera library has loaded (null handle when it has not).
class Spy {
 public:
  // RTLD_NOLOAD never loads anything: it gives a handle only when the library is already in the
  // process, so a non-null handle proves that it was loaded earlier.
  explicit Spy(const std::string& path) : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD)) {}
  ~Spy() {
    // Gives back only the reference that the constructor's dlopen took; whoever loaded the spy
    // still holds theirs.
    if (handle_ != nullptr)
      dlclose(handle_);
  }
  bool Loaded() const { return handle_ != nullptr; }
  // Needs Loaded() to be true first, since glibc reads a null handle as RTLD_DEFAULT and would
  // search the whole process for SpyLog.
  std::string Log() const {
    auto log = reinterpret_cast<const char* (*)()>(dlsym(handle_, "SpyLog"));
    return log != nullptr ? log() : "";
  }
  void Clear() const {
    if (auto clear = reinterpret_cast<void (*)()>(dlsym(handle_, "SpyClear")))
      clear();
  }

 private:
  void* handle_;
};

std::string Beside(const char* name) {
  return kSpyFolder + "/lib" + name + ".so";
}

// The numbers are only labels. 17 and 34 differ so that w17,w34 in a log shows the order in which
// the windows arrived.
HWND Window(std::uintptr_t n) {
  return reinterpret_cast<HWND>(n);
}

unsigned char raw[64];
unsigned char rgb[64];

using Action = std::function<std::string()>;

// Returns the call instead of making it: the case list is built before any test runs, and the call
// must wait until the test has selected its camera.
Action Init() {
  return [] { return std::to_string(QVV(QvVCameraInit)(2, Window(17), Window(34))); };
}
Action Decode() {
  return [] { return std::to_string(QVV(QvVCameraDecode)(raw, rgb, 640, 480)); };
}
// The 300 shows what each model does with the last argument: id 30 logs 300, id 27 logs 44 (300 -
// 256, what fits in one byte), id 25 logs 0, and ids 14 and 36 log none.
Action Capture() {
  return [] { return std::to_string(QVV(QvVCameraCaptureFile)("snap", 3, 300)); };
}

struct SpyCase {
  int id;
  std::string library;  // the spy that must have been called
  Action action;
  // Text rather than a number, so an action can add the values written through its pointers, as in
  // "1 7" for result 1 and row time 7.
  std::string answer;
  // The whole log, compared exactly, so an extra, missing or reordered call fails. It holds what
  // the driver received: frame speed 0 arrives as 2 for id 30 and as 1 for id 31.
  std::string log;
};

void PrintTo(const SpyCase& c, std::ostream* os) {
  *os << "id " << c.id << " " << c.log;
}

class SpyDrivers : public ::testing::TestWithParam<SpyCase> {
 protected:
  void SetUp() override { ASSERT_NE(CameraLibrary(), nullptr) << dlerror(); }
  // Runs after a failed ASSERT in the test body too, so the selected id does not carry over to the
  // next test.
  void TearDown() override { QVV(QvVCamera_SetCamera)(-1); }
};

TEST_P(SpyDrivers, ReachTheModelsExportWithItsArguments) {
  const SpyCase& c = GetParam();
  ASSERT_EQ(QVV(QvVCamera_SetCamera)(c.id), 1);
  // Binding happens on an id's first use; make sure the spy is in before
  // clearing what earlier cases left in its log.
  QVV(QvVCameraSetVideoMessage)(0);
  Spy spy(c.library);
  ASSERT_TRUE(spy.Loaded()) << c.library;
  spy.Clear();
  EXPECT_EQ(c.action(), c.answer);
  EXPECT_EQ(spy.Log(), c.log);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Models, SpyDrivers, ::testing::Values(
    SpyCase{14, Beside("QvXir"), Init(), "1", "SetROI(624,100,800,500)\nInit(cb,2,w17,w34)\n"},
    SpyCase{14, Beside("QvXir"), Capture(), "1", "CaptureFile('snap',3)\n"},
    SpyCase{14, Beside("QvXir"), Decode(), "1", "Decode(p,p,640,480)\n"},
    SpyCase{14, Beside("QvXir"), [] { return std::to_string(QVV(QvVCameraSetSpeedMode)(1)); },
            "1", "SetFrameSpeed(1)\n"},
    SpyCase{10, Beside("QvXof"), Init(), "1", "Init(cb,2,w17,w34,0)\n"},
    SpyCase{10, Beside("QvXof"), [] { return std::to_string(QVV(QvVCameraSetDataWide)(1)); },
            "1", "SetDataDataWide(1)\n"},
    SpyCase{10, Beside("QvXof"),
            [] { return std::to_string(QVV(QvVCameraReStartLongExpTime)(1)); }, "1",
            "CancelLongExposure(1)\n"},
    SpyCase{16, Beside("QvXofII"), Init(), "1", "Init(cb,2,w17,w34)\n"},
    // Id 16's library lacks these; the id-10 library serves them.
    SpyCase{16, Beside("QvXof"), [] { return std::to_string(QVV(QvVCameraSetAeTarget)(5)); },
            "1", "SetAeTarget(5)\n"},
    SpyCase{16, Beside("QvXof"), [] {
              int row_time = 0;
              const int result = QVV(QvVCameraGetRowTime)(&row_time);
              return std::to_string(result) + " " + std::to_string(row_time);
            }, "1 7", "GetRowTime(p)\n"},
    SpyCase{25, Beside("QvXut"), [] { return std::to_string(QVV(QvVCameraSetExposureTime)(300)); },
            "1", "SetFrameSpeed(2)\nSetExposureTime(300)\n"},
    SpyCase{25, Beside("QvXut"), Capture(), "1", "CaptureFile('snap',3,0)\n"},
    SpyCase{27, Beside("QvXiz"), Init(), "1", "Init(cb,2,w17,1,w34)\n"},
    SpyCase{27, Beside("QvXiz"), Capture(), "1", "CaptureFile('snap',3,44)\n"},
    SpyCase{29, kPathFolder + "/libQvXyl.so", Init(), "1", "Init(2,w17,w34)\n"},
    SpyCase{29, kPathFolder + "/libQvXyl.so", Decode(), "1", "Decode(p,p,640,480)\n"},
    SpyCase{29, kPathFolder + "/libQvXyl.so",
            [] { return std::to_string(QVV(QvVCameraSetResolution)(1)); }, "1",
            "SetResolution(1)\n"},
    SpyCase{30, Beside("QwXav"), Init(), "1", "Init(cb,2,w17,w34)\n"},
    SpyCase{30, Beside("QwXav"), Decode(), "1", "Decode(p,p,640,480,1)\n"},
    SpyCase{30, Beside("QwXav"), Capture(), "1", "CaptureFile('snap',3,300)\n"},
    SpyCase{30, Beside("QwXav"), [] {
              int row_time = 0;
              const int result = QVV(QvVCameraGetRowTime)(&row_time);
              return std::to_string(result) + " " + std::to_string(row_time);
            }, "1 74", "GetRowTime(p)\n"},
    SpyCase{30, Beside("QwXav"), [] { return std::to_string(QVV(QvVCameraSetFrameSpeed)(0)); },
            "1", "SetFrameSpeed(2)\n"},
    SpyCase{30, Beside("QwXav"), [] { return std::to_string(QVV(QvVCameraSetGain)(1, 2, 3)); },
            "1", "SetGain(1,2,3)\n"},
    SpyCase{30, Beside("QwXav"), [] {
              // The three digits are joined without a space: 7, 8 and 9 in the order r, g, b give
              // 789, and swapping the first two pointers would give 879.
              int r = 0, g = 0, b = 0;
              const int result = QVV(QvVCameraGetGain)(&r, &g, &b);
              return std::to_string(result) + " " + std::to_string(r) + std::to_string(g) +
                     std::to_string(b);
            }, "1 789", "GetGain(p)\n"},
    SpyCase{30, Beside("QwXav"), [] {
              int on = 0;
              const int result = QVV(QvVCameraGetMirror)(1, &on);
              return std::to_string(result) + " " + std::to_string(on);
            }, "1 7", "GetMirror(1,p)\n"},
    SpyCase{31, Beside("QvXab"), [] { return std::to_string(QVV(QvVCameraSetFrameSpeed)(0)); },
            "1", "SetFrameSpeed(1)\n"},
    SpyCase{31, Beside("QvXab"),
            [] { return std::to_string(QVV(QvVCameraGetMaxExposureTime)()); }, "27000",
            "GetMaxExposure(p)\n"},
    SpyCase{36, Beside("QwXomII"), Init(), "1", "Init(cb,2,w17,w34)\n"},
    SpyCase{36, Beside("QwXomII"), Decode(), "1", "Decode(p,p,640,480,1)\n"},
    SpyCase{36, Beside("QwXomII"), Capture(), "1", "CaptureFile('snap',3)\n"},
    SpyCase{36, Beside("QwXomII"), [] {
              unsigned char speed = 0;
              const int result = QVV(QvVCameraGetFrameSpeed)(&speed);
              return std::to_string(result) + " " + std::to_string(speed);
            }, "1 0", "GetFrameSpeed(p)\n"},
    // This spy leaves out SetGamma and GetGamma: "no device", nothing written.
    SpyCase{36, Beside("QwXomII"), [] {
              unsigned char gamma = 99;
              const int set = QVV(QvVCameraSetGamma)(80);
              const int get = QVV(QvVCameraGetGamma)(&gamma);
              return std::to_string(set) + " " + std::to_string(get) + " " + std::to_string(gamma);
            }, "-1 -1 99", ""}));
// clang-format on

TEST(SpyLoader, AModelWithoutItsLibraryAnswersNoDevice) {
  ASSERT_NE(CameraLibrary(), nullptr) << dlerror();
  QVV(QvVCamera_SetCamera)(1);  // QvXew: nowhere to be found
  // Still finding 99 after the call shows that a getter without a driver leaves the host's
  // variable alone.
  int on = 99;
  EXPECT_EQ(QVV(QvVCameraInit)(0, nullptr, nullptr), -1);
  EXPECT_EQ(QVV(QvVCameraGetAeState)(&on), -1);
  EXPECT_EQ(on, 99);
  EXPECT_EQ(QVV(QvVCameraPlay)(), -1);
  QVV(QvVCamera_SetCamera)(-1);
}

TEST(SpyLoader, TheNegativeImageRunsInsideTheDriversDecode) {
  ASSERT_NE(CameraLibrary(), nullptr) << dlerror();
  QVV(QvVCamera_SetCamera)(30);
  ASSERT_EQ(QVV(QvVCameraInit)(0, nullptr, nullptr), 1);  // hands the driver the callback
  // Two pixels of three bytes fill the first six; the seventh, 0x77, is a guard that shows a write
  // past the 2 by 1 frame.
  unsigned char frame[7] = {0x00, 0x10, 0xFF, 0x20, 0x30, 0x40, 0x77};
  QVV(QvVCameraWhite2Black)(1);
  EXPECT_EQ(QVV(QvVCameraDecode)(raw, frame, 2, 1), 1);
  // The setting outlives the call, and the tests share one library copy, so it is switched off
  // before later decodes.
  QVV(QvVCameraWhite2Black)(0);
  // Each of the six image bytes is 255 minus its old value, as in 0x10 to 0xEF and 0x40 to 0xBF,
  // while the guard stays 0x77.
  const unsigned char expected[7] = {0xFF, 0xEF, 0x00, 0xDF, 0xCF, 0xBF, 0x77};
  EXPECT_TRUE(std::equal(std::begin(frame), std::end(frame), std::begin(expected)));
  QVV(QvVCamera_SetCamera)(-1);
}

}  // namespace
