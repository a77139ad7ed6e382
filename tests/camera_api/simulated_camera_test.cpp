// The camera library end to end, as the program uses it: only libQvVCamera.so
// is linked; it finds the model driver beside itself, and the driver talks to
// the simulated camera that the test selects on the simulated bus. The simulated
// camera runs on a clock the test drives, so settling takes no real time.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "camera_api/qvvcamera.h"
#include "platform/report.h"
#include "sim/simulated_bus.h"
#include "tests/drivers/scratch_folder.h"
#include "tests/drivers/sim_clock.h"

namespace {

using testing_support::ScratchFolder;
using testing_support::SimClock;

std::vector<unsigned char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct Model {
  const char* simulate;  // the ORVEX_SIMULATE_CAMERA value
  int id;
  int width, height;      // in resolution 0
  std::size_t raw_bytes;  // the raw buffer the host allocates
  int pixel_bytes;        // output buffer bytes per pixel (room for 48-bit pixels)
  bool colour;
};

void PrintTo(const Model& m, std::ostream* os) {
  *os << m.simulate << " (id " << m.id << ")";
}

class SimulatedCamera : public ::testing::TestWithParam<Model> {
 protected:
  void SetUp() override {
    // What ORVEX_SIMULATE_CAMERA would select, chosen per test on the one
    // process-wide bus the drivers talk to.
    sim::SimulatedBus::Instance().Select(sim::ParseModelName(GetParam().simulate));
    ASSERT_EQ(QvVCamera_ReflashCamera(), 1);
    const CameraIdInfo info = QvVCameraGetCameraID();
    ASSERT_EQ(info.id, GetParam().id);
    raw_.resize(GetParam().raw_bytes);
    rgb_.resize(static_cast<std::size_t>(GetParam().width) * GetParam().height *
                GetParam().pixel_bytes);
  }
  void TearDown() override {
    QvVCameraUnInit();
    QvVCameraWhite2Black(0);
    QvVCamera_SetCamera(-1);
    sim::SimulatedBus::Instance().Select(sim::CameraModel::kNone);
  }

  // Grabs until a frame arrives (the camera settles after a change first).
  int GrabSettled() {
    clock_.Advance(1600);
    int result = 0;
    for (int i = 0; i < 20 && result != 1; ++i)
      result = QvVCameraGrabFrame(raw_.data());
    return result;
  }

  std::size_t FrameBytes() const {
    return static_cast<std::size_t>(GetParam().width) * GetParam().height * 3;
  }

  SimClock clock_;
  platform::ScopedClock scoped_clock_{clock_};
  ScratchFolder folder_;
  std::vector<unsigned char> raw_;
  std::vector<unsigned char> rgb_;
};

TEST_P(SimulatedCamera, OpensGrabsDecodesAndCloses) {
  ASSERT_EQ(QvVCameraInit(0, nullptr, nullptr), 1);
  int width = 0, height = 0;
  ASSERT_EQ(QvVCameraGetImageSize(&width, &height), 1);
  EXPECT_EQ(width, GetParam().width);
  EXPECT_EQ(height, GetParam().height);
  ASSERT_EQ(GrabSettled(), 1);
  ASSERT_EQ(QvVCameraDecode(raw_.data(), rgb_.data(), width, height), 1);
  const auto frame_end = rgb_.begin() + static_cast<std::ptrdiff_t>(FrameBytes());
  EXPECT_TRUE(std::any_of(rgb_.begin(), frame_end, [](unsigned char b) { return b != 0; }));
  ASSERT_EQ(QvVCameraUnInit(), 1);
  // Closed: the driver answers for itself and nothing is written.
  width = -5;
  EXPECT_NE(QvVCameraGetImageSize(&width, &height), 1);
  EXPECT_EQ(width, -5);
}

// A camera that is there but that this user may not open (no udev rule): the
// user is told which device and which rule, once per attempt, and the camera
// stays closed. With permission, nothing is said.
TEST_P(SimulatedCamera, ACameraThisUserMayNotOpenIsReportedWithTheRule) {
  struct Shown {
    std::string text;
    platform::ReportKind kind;
  };
  std::vector<Shown> shown;
  const platform::ReportHook previous =
      platform::SetReportHook([&](std::string_view text, platform::ReportKind kind) {
        shown.push_back({std::string(text), kind});
      });
  sim::SimulatedBus& bus = sim::SimulatedBus::Instance();
  const drivers::UsbDeviceInfo device = bus.ListDevices().at(0);
  bus.SetOpenFails(true);
  EXPECT_NE(QvVCameraInit(0, nullptr, nullptr), 1);
  bus.SetOpenFails(false);
  const std::vector<Shown> refused = shown;
  shown.clear();
  EXPECT_EQ(QvVCameraInit(0, nullptr, nullptr), 1);
  platform::SetReportHook(previous);

  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].kind, platform::ReportKind::kMessageBox);
  char ids[16];
  std::snprintf(ids, sizeof ids, "%04x:%04x", unsigned{device.vendor_id},
                unsigned{device.product_id});
  for (const std::string& part : {device.path, std::string(ids), std::string("permission denied"),
                                  std::string("70-orvex-cameras.rules")}) {
    EXPECT_NE(refused[0].text.find(part), std::string::npos) << part << " in " << refused[0].text;
  }
  for (const Shown& s : shown)
    EXPECT_NE(s.kind, platform::ReportKind::kMessageBox) << s.text;
}

// The negative runs inside the driver's Decode: decoding the same raw frame
// with and without it gives complementary frames. With 16-bit samples the
// driver hands over 48-bit pixels, all six bytes of which are inverted before
// it reduces them to 24 bits.
TEST_P(SimulatedCamera, NegativeFramesAreTheComplementOfTheFrame) {
  ASSERT_EQ(QvVCameraInit(0, nullptr, nullptr), 1);
  std::vector<int> widths{0};
  if (QvVCameraSetDataWide(0) == 1)
    widths.push_back(1);
  for (int wide : widths) {
    SCOPED_TRACE(wide);
    QvVCameraSetDataWide(wide);
    ASSERT_EQ(GrabSettled(), 1);
    std::vector<unsigned char> raw_copy = raw_;  // Decode works on the raw frame in place
    QvVCameraWhite2Black(0);
    ASSERT_EQ(QvVCameraDecode(raw_.data(), rgb_.data(), 0, 0), 1);
    const std::vector<unsigned char> plain(
        rgb_.begin(), rgb_.begin() + static_cast<std::ptrdiff_t>(FrameBytes()));
    QvVCameraWhite2Black(1);
    ASSERT_EQ(QvVCameraDecode(raw_copy.data(), rgb_.data(), 0, 0), 1);
    QvVCameraWhite2Black(0);
    std::size_t mismatches = 0;
    for (std::size_t i = 0; i < plain.size(); ++i)
      mismatches += rgb_[i] != 255 - plain[i];
    EXPECT_EQ(mismatches, 0u);
  }
}

TEST_P(SimulatedCamera, SavesAndCapturesEachFileType) {
  ASSERT_EQ(QvVCameraInit(0, nullptr, nullptr), 1);
  ASSERT_EQ(GrabSettled(), 1);
  ASSERT_EQ(QvVCameraDecode(raw_.data(), rgb_.data(), 0, 0), 1);
  const int w = GetParam().width, h = GetParam().height;
  const std::size_t pixels = static_cast<std::size_t>(w) * h;

  ASSERT_EQ(QvVCameraSave(1, folder_.File("s.jpg").c_str(), rgb_.data(), w, h), 1);
  ASSERT_EQ(QvVCameraSave(2, folder_.File("s.bmp").c_str(), rgb_.data(), w, h), 1);
  ASSERT_EQ(QvVCameraSave(4, folder_.File("s.raw").c_str(), rgb_.data(), w, h), 1);
  ASSERT_EQ(QvVCameraSave(8, folder_.File("s.tif").c_str(), rgb_.data(), w, h), 1);
  const auto jpeg = ReadFile(folder_.File("s.jpg"));
  ASSERT_GE(jpeg.size(), 2u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  const auto bmp = ReadFile(folder_.File("s.bmp"));
  EXPECT_EQ(bmp.size(), 54 + pixels * 3);
  const auto raw = ReadFile(folder_.File("s.raw"));
  ASSERT_EQ(raw.size(), pixels);
  EXPECT_EQ(raw[1], rgb_[3]);
  EXPECT_EQ(raw[pixels - 1], rgb_[(pixels - 1) * 3]);
  EXPECT_GT(ReadFile(folder_.File("s.tif")).size(), pixels * 3);

  // The driver's own still capture, every type at once.
  const std::string base = folder_.File("capture");
  EXPECT_EQ(QvVCameraCaptureFile(base.c_str(), 1 | 2 | 4 | 8, 0), 1);
  for (const char* extension : {".jpg", ".bmp", ".raw", ".tif"})
    EXPECT_TRUE(std::filesystem::exists(base + extension)) << extension;
}

TEST_P(SimulatedCamera, ParametersRoundTripThroughTheDriver) {
  ASSERT_EQ(QvVCameraInit(0, nullptr, nullptr), 1);
  const bool colour = GetParam().colour;

  EXPECT_EQ(QvVCameraSetGamma(90), 1);
  unsigned char byte = 0;
  EXPECT_EQ(QvVCameraGetGamma(&byte), 1);
  EXPECT_EQ(byte, 90);
  EXPECT_EQ(QvVCameraSetContrast(12), 1);
  EXPECT_EQ(QvVCameraGetContrast(&byte), 1);
  EXPECT_EQ(byte, 12);
  EXPECT_EQ(QvVCameraSetAeTarget(140), 1);
  EXPECT_EQ(QvVCameraGetAeTarget(&byte), 1);
  EXPECT_EQ(byte, 140);
  EXPECT_EQ(QvVCameraSetAeState(1), 1);
  int on = 0;
  EXPECT_EQ(QvVCameraGetAeState(&on), 1);
  EXPECT_EQ(on, 1);
  EXPECT_EQ(QvVCameraSetAeState(0), 1);
  EXPECT_EQ(QvVCameraSetMirror(1, 1), 1);
  EXPECT_EQ(QvVCameraGetMirror(1, &on), 1);
  EXPECT_EQ(on, 1);
  EXPECT_EQ(QvVCameraSetAnalogGain(20), 1);
  unsigned short gain = 0;
  EXPECT_EQ(QvVCameraGetAnalogGain(&gain), 1);
  EXPECT_EQ(gain, 20);

  // The host's speed 0 is the driver's 2, and reads back as 0; 1 is 1.
  for (int speed : {1, 0}) {
    EXPECT_EQ(QvVCameraSetFrameSpeed(speed), 1);
    EXPECT_EQ(QvVCameraGetFrameSpeed(&byte), 1);
    EXPECT_EQ(byte, speed);
  }

  EXPECT_EQ(QvVCameraSetExposureTime(100), 1);
  unsigned ms = 0;
  EXPECT_EQ(QvVCameraGetExposureTime(&ms), 1);
  EXPECT_GE(ms, 99u);
  EXPECT_LE(ms, 100u);
  int row_time = 0;
  EXPECT_EQ(QvVCameraGetRowTime(&row_time), 1);
  EXPECT_GT(row_time, 0);

  if (colour) {
    EXPECT_EQ(QvVCameraSetGain(40, 50, 60), 1);
    int r = 0, g = 0, b = 0;
    EXPECT_EQ(QvVCameraGetGain(&r, &g, &b), 1);
    EXPECT_EQ(r, 40);
    EXPECT_EQ(g, 50);
    EXPECT_EQ(b, 60);
  } else {
    // Settings the monochrome model does not have are not dispatched.
    EXPECT_EQ(QvVCameraSetGain(40, 50, 60), 0);
    EXPECT_EQ(QvVCameraSetAWBState(1), 0);
    int wide = 5;
    EXPECT_EQ(QvVCameraSetDataWide(1), 1);
    EXPECT_EQ(QvVCameraGetDataWide(&wide), 1);
    EXPECT_EQ(wide, 1);
    EXPECT_EQ(QvVCameraSetSpeedMode(1), 1);
    EXPECT_EQ(QvVCameraGetSpeedMode(&byte), 1);
    EXPECT_EQ(byte, 1);
  }

  // A team saved and read back keeps its settings.
  EXPECT_EQ(QvVCameraSaveParameter(2), 1);
  EXPECT_EQ(QvVCameraSetGamma(60), 1);
  EXPECT_EQ(QvVCameraReadParameter(2), 1);
  EXPECT_EQ(QvVCameraGetGamma(&byte), 1);
  EXPECT_EQ(byte, 90);
  EXPECT_EQ(QvVCameraGetCurrentParameterTeam(&byte), 1);
  EXPECT_EQ(byte, 2);
  EXPECT_EQ(QvVCameraUnInit(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Models, SimulatedCamera,
    ::testing::Values(Model{"xomii", 36, 1360, 1024, 2u * 1360u * 1024u + 512u, 6, false},
                      Model{"xav", 30, 2592, 1944, 2u * 2592u * 1944u + 512u, 3, true}),
    [](const auto& info) { return std::string(info.param.simulate); });

}  // namespace
