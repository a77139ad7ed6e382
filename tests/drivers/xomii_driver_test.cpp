// QwXomII end to end: its exports, in process, against the simulated
// monochrome camera on a simulated bus and clock.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "drivers/common/camera_controller.h"
#include "drivers/common/usb_transport.h"
#include "platform/wintypes.h"
#include "sim/simulated_bus.h"
#include "sim/xomii_model.h"
#include "tests/drivers/scratch_folder.h"
#include "tests/drivers/sim_clock.h"

extern "C" {
int QvXomIIBWCameraInit(int (*callback)(unsigned char*), int mode, void* display, void* notify);
int QvXomIIBWCameraUnInit();
int QvXomIIBWCameraPlay();
int QvXomIIBWCameraStop();
int QvXomIIBWCameraGrabFrame(unsigned char* raw);
int QvXomIIBWCameraDecode(unsigned char* raw, unsigned char* output, int width, int height,
                          int live_steps);
int QvXomIIBWCameraGetImageSize(int* width, int* height);
int QvXomIIBWCameraGetImageDataRGB24(unsigned char* buffer);
int QvXomIIBWCameraSetExposureTime(unsigned milliseconds);
int QvXomIIBWCameraSetGamma(int gamma);
int QvXomIIBWCameraSetDataWide(int wide);
int QvXomIIBWCameraGetDataWide(int* wide);
int QvXomIIBWCameraSetMirror(int axis, int on);
int QvXomIIBWCameraSetAeState(int on);
int QvXomIIBWCameraSetAeTarget(int target);
int QvXomIIBWCameraGetAnalogGain(unsigned short* gain);
int QvXomIIBWCameraCalcFlatFielding();
int QvXomIIBWCameraGetCalcFlatFieldingState(int* requested, int* done);
}

namespace {

using testing_support::Eventually;
using testing_support::ScratchFolder;
using testing_support::SimClock;

constexpr std::size_t kRawBytes = 2u * 1360u * 1024u + 512u;

struct Request {
  int request, value, index;
  bool operator==(const Request&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Request& r) {
  return os << "{" << r.request << ", " << r.value << ", " << r.index << "}";
}

// Forwards to the simulated bus and notes when a read is cancelled, so a test
// can hold a read in place until the driver has asked to end it.
class ObservedTransport final : public drivers::UsbTransport {
 public:
  explicit ObservedTransport(drivers::UsbTransport& inner) : inner_(inner) {}

  std::vector<drivers::UsbDeviceInfo> ListDevices() override { return inner_.ListDevices(); }
  int Cancels() const { return cancels_.load(); }

 protected:
  std::unique_ptr<drivers::UsbConnection> OpenDevice(const drivers::UsbDeviceInfo& device,
                                                     drivers::OpenError& error) override {
    auto connection = inner_.Open(device, &error);
    if (!connection) {
      return nullptr;
    }
    return std::make_unique<Connection>(std::move(connection), cancels_);
  }

 private:
  class Connection final : public drivers::UsbConnection {
   public:
    Connection(std::unique_ptr<drivers::UsbConnection> inner, std::atomic<int>& cancels)
        : inner_(std::move(inner)), cancels_(cancels) {}
    bool OpenPipe() override { return inner_->OpenPipe(); }
    void ClosePipe() override { inner_->ClosePipe(); }
    bool IsPipeOpen() const override { return inner_->IsPipeOpen(); }
    drivers::TransferResult BulkRead(std::span<std::uint8_t> buffer,
                                     std::uint32_t timeout_ms) override {
      return inner_->BulkRead(buffer, timeout_ms);
    }
    drivers::TransferResult Control(const drivers::ControlSetup& setup,
                                    std::span<std::uint8_t> data,
                                    std::uint32_t timeout_ms) override {
      return inner_->Control(setup, data, timeout_ms);
    }
    void CancelTransfers() override {
      inner_->CancelTransfers();
      ++cancels_;
    }

   private:
    std::unique_ptr<drivers::UsbConnection> inner_;
    std::atomic<int>& cancels_;
  };

  drivers::UsbTransport& inner_;
  std::atomic<int> cancels_{0};
};

class XomIIDriverTest : public ::testing::Test {
 protected:
  XomIIDriverTest() {
    // Parameter teams go to this test's own registry folder.
    ::setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
    auto model = std::make_unique<sim::XomIIModel>();
    model_ = model.get();
    bus_.Install(sim::CameraModel::kXomII, std::move(model));
  }
  ~XomIIDriverTest() override { QvXomIIBWCameraUnInit(); }

  std::vector<Request> Log() const {
    std::vector<Request> out;
    for (const auto& r : bus_.RequestLog()) {
      if (r.setup.request != 179) {
        out.push_back({r.setup.request, r.setup.value, r.setup.index});
      }
    }
    return out;
  }

  std::uint16_t Sample(int x, int y) {
    auto lock = bus_.Lock();
    return model_->SampleAt(x, y);
  }

  // Grabs until a frame arrives (the camera settles after a change first).
  int GrabSettled(std::vector<std::uint8_t>& raw) {
    clock_.Advance(1600);
    int result = 0;
    for (int i = 0; i < 20 && result != 1; ++i) {
      result = QvXomIIBWCameraGrabFrame(raw.data());
    }
    return result;
  }

  ScratchFolder config_;
  SimClock clock_;
  platform::ScopedClock scoped_clock_{clock_};
  sim::SimulatedBus bus_;
  ObservedTransport transport_{bus_};
  drivers::ScopedTransport scoped_transport_{transport_};
  sim::XomIIModel* model_ = nullptr;
};

TEST_F(XomIIDriverTest, InitInEachModeGivesItsImageSize) {
  struct Case {
    int mode, result, width, height;
  };
  const Case cases[] = {
      {0, 1, 1360, 1024},   {1, 1, 680, 512}, {2, 1, 340, 250},
      {0x101, 1, 680, 512}, {3, -1, 0, 0},    {7, -1, 0, 0},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(QvXomIIBWCameraInit(nullptr, c.mode, nullptr, nullptr), c.result) << c.mode;
    int w = 0, h = 0;
    if (c.result == 1) {
      EXPECT_EQ(QvXomIIBWCameraGetImageSize(&w, &h), 1);
      EXPECT_EQ(w, c.width) << c.mode;
      EXPECT_EQ(h, c.height) << c.mode;
      EXPECT_EQ(QvXomIIBWCameraUnInit(), 1);
    } else {
      // A refused mode leaves the library not initialised.
      EXPECT_EQ(QvXomIIBWCameraGetImageSize(&w, &h), 2);
      EXPECT_EQ(w, 0);
    }
  }
}

TEST_F(XomIIDriverTest, InitFailsWithoutACamera) {
  bus_.SetAbsent(true);
  EXPECT_EQ(QvXomIIBWCameraInit(nullptr, 0, nullptr, nullptr), -1);
  EXPECT_EQ(QvXomIIBWCameraPlay(), 2);
}

TEST_F(XomIIDriverTest, RequestLogOfInitAndSettings) {
  ASSERT_EQ(QvXomIIBWCameraInit(nullptr, 1, nullptr, nullptr), 1);
  const std::vector<Request> init{
      {180, 10, 0}, {183, 180, 1}, {185, 10, 0}, {183, 2, 2}, {183, 68, 99}, {183, 0, 98},
  };
  EXPECT_EQ(Log(), init);
  bus_.ClearRequestLog();
  // 10 s at 149.16 us a row: 67042.1 rows, rounded up; 67043 = 62 x 1068 + 827.
  ASSERT_EQ(QvXomIIBWCameraSetExposureTime(10000), 1);
  ASSERT_EQ(QvXomIIBWCameraSetDataWide(1), 1);
  int wide = 0;
  EXPECT_EQ(QvXomIIBWCameraGetDataWide(&wide), 1);
  EXPECT_EQ(wide, 1);
  EXPECT_EQ(Log(), (std::vector<Request>{{183, 827, 99}, {183, 62, 98}, {185, 5, 0}}));
}

// Grab and decode in every mode and data width: the output is the binned sum
// of the camera's samples, 8-bit or 16-bit, and a live decode reduces the
// 16-bit output to 24 bits. Gamma byte 80 with contrast 0 keeps the tables
// neutral, so the expected pixels come straight from the scene.
TEST_F(XomIIDriverTest, GrabAndDecodeEveryModeAndWidth) {
  std::vector<std::uint8_t> raw(kRawBytes);
  std::vector<std::uint8_t> out(1360u * 1024u * 6u);
  for (int mode : {0, 1, 2}) {
    for (int wide : {0, 1}) {
      for (int live : {0, 1}) {
        ASSERT_EQ(QvXomIIBWCameraInit(nullptr, mode, nullptr, nullptr), 1);
        QvXomIIBWCameraSetGamma(80);
        QvXomIIBWCameraSetDataWide(wide);
        ASSERT_EQ(GrabSettled(raw), 1) << "mode " << mode << " wide " << wide;
        ASSERT_EQ(QvXomIIBWCameraDecode(raw.data(), out.data(), 0, 0, live), 1);
        int w = 0, h = 0;
        QvXomIIBWCameraGetImageSize(&w, &h);
        const int n = mode == 0 ? 1 : mode == 1 ? 2 : 4;
        const int bytes = wide != 0 && live == 0 ? 2 : 1;  // per output sample
        for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w / 2, h / 3}}) {
          std::uint32_t sum = 0;
          for (int dy = 0; dy < n; ++dy) {
            for (int dx = 0; dx < n; ++dx) {
              const std::uint16_t s = Sample(x * n + dx, y * n + dy);
              sum += wide != 0 ? s : s >> 8;
            }
          }
          const std::uint32_t full = std::min<std::uint32_t>(sum, wide != 0 ? 0xFFFF : 0xFF);
          const std::uint32_t expected = wide != 0 && live != 0 ? full >> 8 : full;
          // The buffer is bottom-up: displayed row y is buffer row h - 1 - y.
          const std::size_t at = (static_cast<std::size_t>(h - 1 - y) * w + x) * 3 * bytes;
          for (int channel = 0; channel < 3; ++channel) {
            const std::size_t i = at + static_cast<std::size_t>(channel) * bytes;
            const std::uint32_t got = bytes == 2 ? (out[i] | out[i + 1] << 8) : out[i];
            ASSERT_EQ(got, expected) << "mode " << mode << " wide " << wide << " live " << live
                                     << " at " << x << "," << y << " channel " << channel;
          }
        }
        ASSERT_EQ(QvXomIIBWCameraUnInit(), 1);
      }
    }
  }
}

TEST_F(XomIIDriverTest, MirroredDecodeTurnsTheImage) {
  std::vector<std::uint8_t> raw(kRawBytes);
  std::vector<std::uint8_t> out(340u * 250u * 3u);
  ASSERT_EQ(QvXomIIBWCameraInit(nullptr, 2, nullptr, nullptr), 1);
  QvXomIIBWCameraSetGamma(80);
  QvXomIIBWCameraSetExposureTime(1);  // dark enough that 16-sample sums do not saturate
  QvXomIIBWCameraSetMirror(0, 1);
  QvXomIIBWCameraSetMirror(1, 1);
  ASSERT_EQ(GrabSettled(raw), 1);
  ASSERT_EQ(QvXomIIBWCameraDecode(raw.data(), out.data(), 0, 0, 0), 1);
  auto binned = [&](int x, int y) {
    std::uint32_t sum = 0;
    for (int dy = 0; dy < 4; ++dy) {
      for (int dx = 0; dx < 4; ++dx) {
        sum += Sample(x * 4 + dx, y * 4 + dy) >> 8;
      }
    }
    return std::min<std::uint32_t>(sum, 255);
  };
  ASSERT_LT(binned(339, 249), 255u);
  // Both mirrors: displayed (x, y) shows scene (339 - x, 249 - y); the buffer
  // is bottom-up, so its first row is displayed row 249, which is scene row 0.
  EXPECT_EQ(out[0], binned(339, 0));
  EXPECT_EQ(out[(339) * 3], binned(0, 0));
  EXPECT_EQ(out[(249 * 340 + 0) * 3], binned(339, 249));
  EXPECT_NE(binned(339, 0), binned(0, 0));
}

// Free-running 16-bit frames reach the user's callback with 48-bit pixels and
// the live copy (GetImageDataRGB24) with 24-bit pixels.
TEST_F(XomIIDriverTest, FreeRunning16BitFramesAreReducedForTheLiveCopy) {
  static std::atomic<int> frames{0};
  static std::atomic<std::uint32_t> first_sample{0};
  frames = 0;
  auto callback = [](unsigned char* frame) {
    first_sample = static_cast<std::uint32_t>(frame[0] | frame[1] << 8);
    ++frames;
    return 1;
  };
  ASSERT_EQ(QvXomIIBWCameraInit(callback, 0, nullptr, nullptr), 1);
  QvXomIIBWCameraSetGamma(80);
  QvXomIIBWCameraSetDataWide(1);
  clock_.Advance(1600);
  ASSERT_EQ(QvXomIIBWCameraPlay(), 1);
  ASSERT_TRUE(Eventually([] { return frames.load() >= 1; }));
  std::vector<std::uint8_t> live(1360u * 1024u * 3u);
  ASSERT_EQ(QvXomIIBWCameraGetImageDataRGB24(live.data()), 1);
  ASSERT_EQ(QvXomIIBWCameraStop(), 1);
  // The buffer's first pixel is the scene's bottom-left sample.
  const std::uint16_t sample = Sample(0, 1023);
  EXPECT_EQ(first_sample.load(), sample);
  EXPECT_EQ(live[0], sample >> 8);
  EXPECT_EQ(live[1], sample >> 8);
  EXPECT_EQ(live[2], sample >> 8);
}

// Stop during a 10-second exposure: the pending read is ended, the exposure is
// cut to one row while stopping and put back afterwards. The grab thread's
// clock is held, so its read stays pending until the driver cancels it.
TEST_F(XomIIDriverTest, StopCutsALongExposureShort) {
  ASSERT_EQ(QvXomIIBWCameraInit(nullptr, 0, nullptr, nullptr), 1);
  ASSERT_EQ(QvXomIIBWCameraSetExposureTime(10000), 1);  // 67043 rows
  clock_.Advance(1600);
  bus_.ClearRequestLog();
  clock_.HoldOtherThreads(true);
  ASSERT_EQ(QvXomIIBWCameraPlay(), 1);
  ASSERT_TRUE(bus_.WaitForPendingReads(1, 30000));
  const std::uint64_t start = clock_.NowMs();

  int result = 0;
  std::thread stopper([&] {
    clock_.HoldOtherThreads(true);  // the stopper's own pauses run freely
    result = QvXomIIBWCameraStop();
  });
  ASSERT_TRUE(Eventually([&] { return transport_.Cancels() > 0; }));
  clock_.HoldOtherThreads(false);
  stopper.join();
  EXPECT_EQ(result, 1);
  EXPECT_LT(clock_.NowMs() - start, 1000u);
  EXPECT_EQ(bus_.PendingReads(), 0);
  // One row while stopping (no frame yet, so no stop/restart), then back.
  EXPECT_EQ(Log(),
            (std::vector<Request>{{183, 1, 99}, {183, 0, 98}, {183, 827, 99}, {183, 62, 98}}));
  EXPECT_EQ(QvXomIIBWCameraStop(), 0);
}

// Once a frame has arrived, cutting a long exposure also stops and restarts
// the camera's read-out, which ends the read on the camera's side.
TEST_F(XomIIDriverTest, StopAfterAFrameRestartsTheReadOut) {
  static std::atomic<int> frames{0};
  frames = 0;
  ASSERT_EQ(QvXomIIBWCameraInit([](unsigned char*) { return ++frames; }, 2, nullptr, nullptr), 1);
  clock_.Advance(1600);
  ASSERT_EQ(QvXomIIBWCameraPlay(), 1);
  ASSERT_TRUE(Eventually([] { return frames.load() >= 1; }));
  clock_.HoldOtherThreads(true);
  ASSERT_EQ(QvXomIIBWCameraSetExposureTime(10000), 1);
  ASSERT_TRUE(Eventually([&] { return bus_.PendingReads() == 1; }));
  bus_.ClearRequestLog();

  int result = 0;
  std::thread stopper([&] {
    clock_.HoldOtherThreads(true);
    result = QvXomIIBWCameraStop();
  });
  ASSERT_TRUE(Eventually([&] { return transport_.Cancels() > 0; }));
  clock_.HoldOtherThreads(false);
  stopper.join();
  EXPECT_EQ(result, 1);
  const std::vector<Request> expected{
      {183, 1, 99},   {183, 0, 98},                                             // one row
      {187, 0, 0},    {180, 10, 0},  {183, 180, 1}, {185, 10, 0}, {183, 2, 2},  // restart
      {183, 1, 99},   {183, 0, 98},                                             // its registers
      {183, 827, 99}, {183, 62, 98},                                            // back
  };
  EXPECT_EQ(Log(), expected);
}

// The automatic exposure folds the gain back to 270 and brings the mean of
// the frame's centre into the target's band within a few live frames, from
// too dark and from too bright, in both data widths.
TEST_F(XomIIDriverTest, AutoExposureConvergesWithinAFewFrames) {
  std::vector<std::uint8_t> raw(kRawBytes);
  std::vector<std::uint8_t> out(1360u * 1024u * 6u);
  struct Case {
    const char* name;
    unsigned start_ms;
    int wide;
  };
  for (const Case& c :
       {Case{"too dark", 1, 0}, Case{"too bright", 200, 0}, Case{"too dark, 16-bit", 1, 1}}) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(QvXomIIBWCameraInit(nullptr, 0, nullptr, nullptr), 1);
    QvXomIIBWCameraSetDataWide(c.wide);
    QvXomIIBWCameraSetExposureTime(c.start_ms);
    QvXomIIBWCameraSetAeTarget(100);
    ASSERT_EQ(QvXomIIBWCameraSetAeState(1), 1);
    unsigned short gain = 0;
    QvXomIIBWCameraGetAnalogGain(&gain);
    EXPECT_EQ(gain, 270);
    drivers::CAutoExposure& ae = drivers::CCameraController::GetInstance()->AutoExposure();
    int frames = 0;
    do {
      ASSERT_EQ(GrabSettled(raw), 1);
      ASSERT_EQ(QvXomIIBWCameraDecode(raw.data(), out.data(), 0, 0, 1), 1);
      ++frames;
    } while (ae.State() != drivers::CAutoExposure::kWithinBand && frames < 30);
    EXPECT_LE(frames, 8);
    EXPECT_NEAR(ae.Mean(), 100, 25);
    ASSERT_EQ(QvXomIIBWCameraUnInit(), 1);
  }
}

// A flat field taken from the ramp of the simulated scene evens it out, also
// on 16-bit frames (the table is made from the frame reduced to 8 bits).
TEST_F(XomIIDriverTest, FlatFieldEvensOutTheScene) {
  std::vector<std::uint8_t> raw(kRawBytes);
  std::vector<std::uint8_t> out(1360u * 1024u * 6u);
  ASSERT_EQ(QvXomIIBWCameraInit(nullptr, 1, nullptr, nullptr), 1);
  QvXomIIBWCameraSetGamma(80);
  QvXomIIBWCameraSetDataWide(1);
  ASSERT_EQ(QvXomIIBWCameraCalcFlatFielding(), 1);
  ASSERT_EQ(GrabSettled(raw), 1);
  ASSERT_EQ(QvXomIIBWCameraDecode(raw.data(), out.data(), 0, 0, 0), 1);
  int requested = 1, done = 0;
  QvXomIIBWCameraGetCalcFlatFieldingState(&requested, &done);
  EXPECT_EQ(requested, 0);
  EXPECT_EQ(done, 1);
  ASSERT_EQ(GrabSettled(raw), 1);
  ASSERT_EQ(QvXomIIBWCameraDecode(raw.data(), out.data(), 0, 0, 0), 1);
  // Mode 1 is 680 x 512 of 16-bit samples; one row, left and right ends.
  const auto sample = [&](int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(511 - y) * 680 + x) * 6;
    return out[at] | out[at + 1] << 8;
  };
  const int left = sample(20, 100), right = sample(660, 100);
  EXPECT_GT(left, 0);
  EXPECT_NEAR(left, right, left / 25);
  ASSERT_EQ(QvXomIIBWCameraUnInit(), 1);
}

}  // namespace
