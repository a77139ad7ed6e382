// The CCD device against the simulated monochrome camera: the requests it
// sends, the clamps, the settle rules, the grab results, binning, the output
// conversion and the settings lock.
#include "drivers/mono_ccd/ccd_device.h"

#include <gtest/gtest.h>

#include <thread>
#include <tuple>
#include <vector>

#include "drivers/common/image_pipeline.h"
#include "drivers/common/usb_transport.h"
#include "drivers/mono_ccd/image_pipeline16.h"
#include "sim/simulated_bus.h"
#include "sim/xomii_model.h"
#include "tests/drivers/request_log.h"
#include "tests/drivers/sim_clock.h"

namespace {

using drivers::CCcdDevice;
using testing_support::Eventually;
using testing_support::Request;
using testing_support::SimClock;

class CcdDeviceTest : public ::testing::Test {
 protected:
  CcdDeviceTest() {
    auto model = std::make_unique<sim::XomIIModel>();
    model_ = model.get();
    bus_.Install(sim::CameraModel::kXomII, std::move(model));
  }

  std::vector<Request> Log() const { return testing_support::RequestsSent(bus_); }

  // Open in `mode`, start, and let the camera settle.
  void OpenAndStart(int mode = 0) {
    ASSERT_EQ(device_->Open(nullptr, nullptr, mode), 1);
    device_->Start();
    clock_.Advance(1600);
    bus_.ClearRequestLog();
  }

  int Grab() {
    int b = 0;
    return device_->GrabFrame(raw_, b);
  }

  SimClock clock_;
  platform::ScopedClock scoped_clock_{clock_};
  sim::SimulatedBus bus_;
  drivers::ScopedTransport scoped_transport_{bus_};
  sim::XomIIModel* model_ = nullptr;
  std::unique_ptr<CCcdDevice> device_ = std::make_unique<CCcdDevice>();
  std::vector<std::uint8_t> raw_ = std::vector<std::uint8_t>(drivers::kCcdRawBufferBytes);
};

TEST_F(CcdDeviceTest, StartSendsReadOutThenEveryRegister) {
  ASSERT_EQ(device_->Open(nullptr, nullptr, 0), 1);
  EXPECT_TRUE(Log().empty());
  device_->SetExposure(2500);  // stored only: not started yet
  EXPECT_TRUE(Log().empty());
  device_->Start();
  const std::vector<Request> expected{
      {180, 10, 0, 10}, {183, 180, 1, 10},  {185, 10, 0, 10},
      {183, 2, 2, 10},  {183, 364, 99, 10}, {183, 2, 98, 10},
  };
  EXPECT_EQ(Log(), expected);
  EXPECT_TRUE(device_->IsStarted());
  EXPECT_EQ(device_->GetOutputWidth(), 1360);
  EXPECT_EQ(device_->GetRawHeight(), 1024);
}

TEST_F(CcdDeviceTest, OpenChecksTheModeAndThePipe) {
  struct Case {
    int mode, result, width, height;
  };
  for (const Case& c : {Case{0, 1, 1360, 1024}, Case{1, 1, 680, 512}, Case{2, 1, 340, 250},
                        Case{0x102, 1, 340, 250}, Case{3, 0, 0, 0}, Case{255, 0, 0, 0}}) {
    CCcdDevice device;
    EXPECT_EQ(device.Open(nullptr, nullptr, c.mode), c.result) << c.mode;
    // The geometry is known from Open on: the controller sizes its buffers
    // before it starts the device.
    EXPECT_EQ(device.GetOutputWidth(), c.width) << c.mode;
    EXPECT_EQ(device.GetOutputHeight(), c.height) << c.mode;
  }
  bus_.SetAbsent(true);
  CCcdDevice device;
  EXPECT_EQ(device.Open(nullptr, nullptr, 0), 0);
}

TEST_F(CcdDeviceTest, SettersClampAndSendTheirRequests) {
  OpenAndStart();
  struct Case {
    std::function<void(CCcdDevice&)> set;
    std::function<int(CCcdDevice&)> get;
    int stored;
    std::vector<Request> sent;
  };
  const Case cases[] = {
      {[](CCcdDevice& d) { d.SetFrameSpeed(0); },
       [](CCcdDevice& d) { return d.GetFrameSpeed(); },
       1,
       {{181, 160, 0, 10}}},
      {[](CCcdDevice& d) { d.SetFrameSpeed(9); },
       [](CCcdDevice& d) { return d.GetFrameSpeed(); },
       5,
       {{181, 164, 0, 10}}},
      {[](CCcdDevice& d) { d.SetFrameSpeed(0x103); },
       [](CCcdDevice& d) { return d.GetFrameSpeed(); },
       3,
       {{181, 162, 0, 10}}},
      {[](CCcdDevice& d) { d.SetAnalogGain(0); },
       [](CCcdDevice& d) { return d.GetAnalogGain(); },
       1,
       {{183, 1, 1, 10}}},
      {[](CCcdDevice& d) { d.SetAnalogGain(5000); },
       [](CCcdDevice& d) { return d.GetAnalogGain(); },
       1023,
       {{183, 1023, 1, 10}}},
      {[](CCcdDevice& d) { d.SetBlackLevel(-5); },
       [](CCcdDevice& d) { return d.GetBlackLevel(); },
       0,
       {{183, 0, 2, 10}}},
      {[](CCcdDevice& d) { d.SetBlackLevel(300); },
       [](CCcdDevice& d) { return d.GetBlackLevel(); },
       255,
       {{183, 255, 2, 10}}},
      {[](CCcdDevice& d) { d.SetDataWidth(7); },
       [](CCcdDevice& d) { return d.GetDataWidth(); },
       2,
       {{185, 5, 0, 10}}},
      {[](CCcdDevice& d) { d.SetDataWidth(0); },
       [](CCcdDevice& d) { return d.GetDataWidth(); },
       1,
       {{185, 10, 0, 10}}},
      // Exposure is not clamped; rows mod 1068 first, then rows / 1068.
      {[](CCcdDevice& d) { d.SetExposure(0); },
       [](CCcdDevice& d) { return static_cast<int>(d.GetExposure()); },
       0,
       {{183, 0, 99, 10}, {183, 0, 98, 10}}},
      {[](CCcdDevice& d) { d.SetExposure(4368120); },
       [](CCcdDevice& d) { return static_cast<int>(d.GetExposure()); },
       4368120,
       {{183, 0, 99, 10}, {183, 4090, 98, 10}}},
      // Pipeline settings send nothing.
      {[](CCcdDevice& d) { d.SetGamma(10); }, [](CCcdDevice& d) { return d.GetGamma(); }, 20, {}},
      {[](CCcdDevice& d) { d.SetGamma(0x1FF); },
       [](CCcdDevice& d) { return d.GetGamma(); },
       150,
       {}},
      {[](CCcdDevice& d) { d.SetContrast(0x1FF); },
       [](CCcdDevice& d) { return d.GetContrast(); },
       255,
       {}},
  };
  int i = 0;
  for (const Case& c : cases) {
    bus_.ClearRequestLog();
    c.set(*device_);
    EXPECT_EQ(c.get(*device_), c.stored) << "case " << i;
    EXPECT_EQ(Log(), c.sent) << "case " << i;
    ++i;
  }
}

TEST_F(CcdDeviceTest, OnlyTheFrameSpeedIsSentBeforeStart) {
  ASSERT_EQ(device_->Open(nullptr, nullptr, 0), 1);
  device_->SetAnalogGain(300);
  device_->SetBlackLevel(9);
  device_->SetDataWidth(2);
  device_->SetExposure(100);
  device_->SetFrameSpeed(4);
  EXPECT_EQ(Log(), (std::vector<Request>{{181, 163, 0, 10}}));
  // The next start sends what was stored; the speed is not sent again.
  bus_.ClearRequestLog();
  device_->Start();
  EXPECT_EQ(Log(), (std::vector<Request>{{180, 10, 0, 10},
                                         {183, 300, 1, 10},
                                         {185, 5, 0, 10},
                                         {183, 9, 2, 10},
                                         {183, 100, 99, 10},
                                         {183, 0, 98, 10}}));
}

TEST_F(CcdDeviceTest, GammaAndContrastReachBothPipelines) {
  device_->SetGamma(100);
  device_->SetContrast(0);
  EXPECT_FLOAT_EQ(device_->Pipeline8().GetGamma(), 1.15625f);
  EXPECT_FLOAT_EQ(device_->Pipeline16().GetGamma(), 1.15625f);
  EXPECT_FLOAT_EQ(device_->Pipeline8().GetContrast(), 1.0f);
  device_->SetContrast(250);
  EXPECT_FLOAT_EQ(device_->Pipeline16().GetContrast(), 3.5f);
  EXPECT_FLOAT_EQ(device_->Pipeline8().GetContrast(), 3.5f);
}

TEST_F(CcdDeviceTest, RowTimePerSpeed) {
  const std::pair<int, float> cases[] = {
      {1, 74.58f}, {2, 149.16f}, {3, 298.32f}, {4, 596.64f}, {5, 1193.28f}};
  for (const auto& [speed, us] : cases) {
    device_->SetFrameSpeed(speed);
    EXPECT_EQ(device_->GetRowTime(), us) << speed;
  }
  EXPECT_EQ(device_->GetMaxExposure(), 4368120u);
}

// After a speed change a frame is taken only when its read starts after the
// settle time (1500 ms), or when the read took longer than 2000 ms (a long
// exposure that began after the change). At speed 1 a frame is ready
// (rows + 1024) x 74.58 us after the exposure began, which is when the
// exposure's high part arrives (or the speed changes): 20 ms of request
// pauses before the read starts.
TEST_F(CcdDeviceTest, SettleWindowAfterASpeedChange) {
  OpenAndStart();
  struct Case {
    std::uint32_t rows;
    std::uint64_t wait_before_grab;
    int result;
    std::uint64_t read_ms;
  };
  const Case cases[] = {
      {3000, 0, 0, 291},    // a 300 ms frame inside the settle window (armed by the speed)
      {32500, 0, 1, 2481},  // a 2.5 s frame: a long exposure is taken
      {26056, 0, 0, 2000},  // exactly 2000 ms is not long
      {26071, 0, 1, 2001},  // one millisecond more is
      {3000, 1600, 1, 0},   // after the settle window (the frame waited)
  };
  for (const Case& c : cases) {
    device_->SetExposure(c.rows);
    device_->SetFrameSpeed(1);
    clock_.Advance(c.wait_before_grab);
    const std::uint64_t start = clock_.NowMs();
    EXPECT_EQ(Grab(), c.result) << c.rows;
    EXPECT_EQ(clock_.NowMs() - start, c.read_ms) << c.rows;
  }
}

// Which result wins when several checks fail: the read length first, then
// the settle rule, then the markers, then a setting sent during the read.
TEST_F(CcdDeviceTest, GrabResultPrecedence) {
  OpenAndStart();
  struct Case {
    const char* name;
    std::optional<sim::ReadFault> fault;
    bool unsettled;
    bool setting_during_read;
    int result;
  };
  const Case cases[] = {
      {"clean", std::nullopt, false, false, 1},
      {"short", sim::ReadFault::kShortRead, false, false, -3},
      {"zero bytes", sim::ReadFault::kZeroRead, false, false, -3},
      {"silent camera", sim::ReadFault::kStall, false, false, -3},
      {"short and unsettled", sim::ReadFault::kShortRead, true, false, -3},
      {"unsettled", std::nullopt, true, false, 0},
      {"bad marker and unsettled", sim::ReadFault::kBadFirstMarker, true, false, 0},
      {"bad marker", sim::ReadFault::kBadFirstMarker, false, false, 8},
      {"marker inside", sim::ReadFault::kMarkerInLaterBlock, false, false, 9},
      {"marker inside and a setting", sim::ReadFault::kMarkerInLaterBlock, false, true, 9},
      {"a setting during the read", std::nullopt, false, true, -3},
  };
  for (const Case& c : cases) {
    if (c.unsettled) {
      device_->SetFrameSpeed(2);
    } else {
      clock_.Advance(1600);
    }
    if (c.fault) {
      bus_.InjectReadFault(*c.fault);
    }
    int result = 99;
    if (c.setting_during_read) {
      // A new exposure restarts the camera's frame, so the read has to wait.
      device_->SetExposure(device_->GetExposure() + 1);
      clock_.HoldOtherThreads(true);
      std::thread grab([&] { result = Grab(); });
      ASSERT_TRUE(bus_.WaitForPendingReads(1, 30000));
      device_->SetAnalogGain(200);
      clock_.HoldOtherThreads(false);
      grab.join();
    } else {
      result = Grab();
    }
    EXPECT_EQ(result, c.result) << c.name;
    bus_.ClearReadFaults();
  }
}

TEST_F(CcdDeviceTest, EveryReadIsFollowedByTheFrameDoneRequest) {
  OpenAndStart();
  bus_.InjectReadFault(sim::ReadFault::kZeroRead);
  EXPECT_EQ(Grab(), -3);
  EXPECT_EQ(Grab(), 1);
  EXPECT_EQ(Log(), (std::vector<Request>{{179, 0, 0, 0}, {179, 0, 0, 0}}));
  EXPECT_EQ(bus_.BulkReadCount(), 2);
}

TEST_F(CcdDeviceTest, GrabReadsTheWholeFrameInEitherWidth) {
  OpenAndStart();
  for (int width : {1, 2}) {
    device_->SetDataWidth(width);
    clock_.Advance(1600);
    // One block more than a raw buffer needs, to see that nothing lands past the frame.
    std::vector<std::uint8_t> raw(drivers::kCcdRawBufferBytes + 512, 0xEE);
    int b = 0;
    ASSERT_EQ(device_->GrabFrame(raw, b), 1);
    EXPECT_EQ(b, width);
    const std::size_t n = 512 + 1360u * 1024u * width;
    EXPECT_EQ(device_->FrameReadLength(), n);
    std::uint16_t last = 0;
    {
      auto bus_lock = bus_.Lock();
      last = model_->SampleAt(1359, 1023);
    }
    EXPECT_EQ(raw[n - width], last >> 8);
    EXPECT_EQ(raw[n], 0xEE);
  }
}

TEST_F(CcdDeviceTest, AGrabIsRefusedWhileASettingIsSent) {
  OpenAndStart();
  clock_.HoldOtherThreads(true);
  std::thread setter([&] { device_->SetBlackLevel(7); });
  ASSERT_TRUE(Eventually([&] { return clock_.HeldSleepers() == 1; }));
  EXPECT_EQ(Grab(), 0);
  EXPECT_EQ(bus_.BulkReadCount(), 0);
  clock_.HoldOtherThreads(false);
  setter.join();
  clock_.Advance(1600);
  EXPECT_EQ(Grab(), 1);
}

// The display thread's auto exposure and the UI thread's setters share one
// settings lock: their requests never interleave, and a grab is refused for
// as long as any of them is under way, not just until the first one ends.
TEST_F(CcdDeviceTest, SettingsFromTwoThreadsAreSerialised) {
  OpenAndStart();
  clock_.HoldOtherThreads(true);
  std::thread ui([&] { device_->SetMode(0); });
  ASSERT_TRUE(Eventually([&] { return clock_.HeldSleepers() == 1; }));  // in the 300 ms pause
  std::thread ae([&] { device_->SetExposure(500); });
  // The exposure has come to the settings lock and waits for the mode; its
  // requests have not gone out.
  EXPECT_TRUE(Eventually([&] { return device_->SettingsInProgress() == 2; }));
  EXPECT_EQ(Log(), (std::vector<Request>{{180, 10, 0, 10}}));
  EXPECT_EQ(Grab(), 0);
  clock_.HoldOtherThreads(false);
  ui.join();
  ae.join();
  const std::vector<Request> expected{
      {180, 10, 0, 10},  {183, 180, 1, 10}, {185, 10, 0, 10},   {183, 2, 2, 10},
      {183, 68, 99, 10}, {183, 0, 98, 10},  {183, 500, 99, 10}, {183, 0, 98, 10},
  };
  EXPECT_EQ(Log(), expected);
}

TEST_F(CcdDeviceTest, AbortExposureOnlyAfterAFrame) {
  OpenAndStart();
  device_->AbortExposure();
  EXPECT_TRUE(Log().empty());
  ASSERT_EQ(Grab(), 1);
  bus_.ClearRequestLog();
  const std::uint64_t before = clock_.NowMs();
  device_->AbortExposure();
  const std::vector<Request> expected{
      {187, 0, 0, 10}, {180, 10, 0, 10},  {183, 180, 1, 10}, {185, 10, 0, 10},
      {183, 2, 2, 10}, {183, 68, 99, 10}, {183, 0, 98, 10},
  };
  EXPECT_EQ(Log(), expected);
  // Stop pause, 100 ms, read-out restart, then the four registers.
  EXPECT_EQ(clock_.NowMs() - before, 50u + 100u + 300u + 10u + 10u + 10u + 15u);
  // The flag is spent: a second abort does nothing until the next frame.
  bus_.ClearRequestLog();
  device_->AbortExposure();
  EXPECT_TRUE(Log().empty());
}

// A stop and restart end a read that waits for a long exposure.
TEST_F(CcdDeviceTest, AbortEndsAWaitingRead) {
  OpenAndStart();
  ASSERT_EQ(Grab(), 1);
  device_->SetExposure(200000);  // about 30 s at speed 2
  clock_.HoldOtherThreads(true);
  int result = 99;
  std::thread grab([&] { result = Grab(); });
  ASSERT_TRUE(bus_.WaitForPendingReads(1, 30000));
  const std::uint64_t before = clock_.NowMs();
  device_->AbortExposure();
  clock_.HoldOtherThreads(false);
  grab.join();
  EXPECT_EQ(result, -3);
  // The read ended with the abort, not with the 30 s exposure.
  EXPECT_LT(clock_.NowMs() - before, 1000u);
}

// Mode 1 sums 2 x 2 samples, mode 2 sums 4 x 4; the sums saturate.
TEST_F(CcdDeviceTest, BinningSumsAndSaturates) {
  struct Case {
    int mode, bytes;
    std::uint16_t sample, expected;
  };
  const Case cases[] = {
      {1, 1, 60, 240},        {1, 1, 64, 255},        {2, 1, 15, 240},
      {2, 1, 16, 255},        {1, 2, 0x3FFF, 0xFFFC}, {1, 2, 0x4000, 0xFFFF},
      {2, 2, 0x0FFF, 0xFFF0}, {2, 2, 0x1000, 0xFFFF},
  };
  for (const Case& c : cases) {
    CCcdDevice device;
    ASSERT_EQ(device.Open(nullptr, nullptr, c.mode), 1);
    device.Start();
    std::vector<std::uint8_t> samples(1360u * 1024u * c.bytes);
    for (std::size_t i = 0; i < samples.size(); i += c.bytes) {
      if (c.bytes == 2) {
        samples[i] = static_cast<std::uint8_t>(c.sample >> 8);
        samples[i + 1] = static_cast<std::uint8_t>(c.sample & 0xFF);
      } else {
        samples[i] = static_cast<std::uint8_t>(c.sample);
      }
    }
    device.Bin(samples, c.bytes);
    const std::size_t outputs =
        static_cast<std::size_t>(device.GetOutputWidth()) * device.GetOutputHeight();
    for (std::size_t i = 0; i < outputs; ++i) {
      const std::uint16_t v =
          c.bytes == 2 ? static_cast<std::uint16_t>(samples[2 * i] << 8 | samples[2 * i + 1])
                       : samples[i];
      ASSERT_EQ(v, c.expected) << "mode " << c.mode << " bytes " << c.bytes << " at " << i;
    }
  }
}

// Each binned sample is the sum of its own block; mode 2 keeps sensor rows
// 0..999 and drops the last 24.
TEST_F(CcdDeviceTest, BinningTakesEachBlockInOrder) {
  for (int mode : {1, 2}) {
    CCcdDevice device;
    ASSERT_EQ(device.Open(nullptr, nullptr, mode), 1);
    device.Start();
    const int n = mode == 1 ? 2 : 4;
    auto sample = [](int x, int y) { return static_cast<std::uint16_t>((x * 7 + y * 13) % 2000); };
    std::vector<std::uint8_t> samples(1360u * 1024u * 2);
    for (int y = 0; y < 1024; ++y) {
      for (int x = 0; x < 1360; ++x) {
        const std::size_t at = (static_cast<std::size_t>(y) * 1360 + x) * 2;
        const std::uint16_t v = y >= 1000 && mode == 2 ? 0xFFFF : sample(x, y);
        samples[at] = static_cast<std::uint8_t>(v >> 8);
        samples[at + 1] = static_cast<std::uint8_t>(v & 0xFF);
      }
    }
    device.Bin(samples, 2);
    const int ow = device.GetOutputWidth();
    for (const auto& [c, r] :
         {std::pair{0, 0}, {ow - 1, 0}, {17, 101}, {ow - 1, device.GetOutputHeight() - 1}}) {
      std::uint32_t sum = 0;
      for (int dy = 0; dy < n; ++dy) {
        for (int dx = 0; dx < n; ++dx) {
          sum += sample(c * n + dx, r * n + dy);
        }
      }
      const std::size_t at = (static_cast<std::size_t>(r) * ow + c) * 2;
      EXPECT_EQ(samples[at] << 8 | samples[at + 1], static_cast<int>(sum))
          << "mode " << mode << " at " << c << "," << r;
    }
  }
}

// The output is bottom-up; the horizontal mirror reverses every row and the
// vertical one the order of the rows, in any combination.
TEST_F(CcdDeviceTest, MirrorCombinations) {
  struct Case {
    bool h, v;
    std::uint8_t row_mirror, full_turn;
  };
  const Case cases[] = {
      {false, false, 0, 0}, {true, false, 1, 0}, {false, true, 1, 1}, {true, true, 0, 1}};
  for (const Case& c : cases) {
    CCcdDevice device;
    ASSERT_EQ(device.Open(nullptr, nullptr, 2), 1);
    device.Start();
    device.SetGamma(80);  // exponent 1.0: with contrast 1.0 the tables are neutral
    device.SetHorizontalMirror(c.h);
    device.SetVerticalMirror(c.v);
    const int w = 340, h = 250;
    auto sample = [](int x, int y) { return static_cast<std::uint8_t>((x + 3 * y) & 0xFF); };
    std::vector<std::uint8_t> samples(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        samples[static_cast<std::size_t>(y) * w + x] = sample(x, y);
      }
    }
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 3);
    int unit = 0;
    device.RawToRgb(samples, 1, out, unit);
    EXPECT_EQ(unit, 3);
    for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {5, 7}}) {
      // (x, y) as displayed, top-down; the buffer holds row y at h - 1 - y.
      const int sx = c.h ? w - 1 - x : x;
      const int sy = c.v ? h - 1 - y : y;
      const std::size_t at = (static_cast<std::size_t>(h - 1 - y) * w + x) * 3;
      EXPECT_EQ(out[at], sample(sx, sy)) << "h " << c.h << " v " << c.v << " at " << x << "," << y;
      EXPECT_EQ(out[at + 2], sample(sx, sy));
    }
  }
}

// The controller's hook sees the pipeline's frame before the mirror and the
// tables, top-down; the user's callback sees the finished frame, bottom-up.
TEST_F(CcdDeviceTest, CallbacksSeeTheFrameAtTheirStage16Bit) {
  std::vector<std::uint16_t> internal_seen, user_seen;
  auto first_row = [](std::vector<std::uint16_t>& into) {
    return [&into](std::uint8_t* frame) {
      const auto* p = reinterpret_cast<const std::uint16_t*>(frame);
      into.assign(p, p + 340 * 3);
      return 1;
    };
  };
  CCcdDevice device;
  ASSERT_EQ(device.Open(first_row(user_seen), first_row(internal_seen), 2), 1);
  device.Start();  // gamma byte 100: the 16-bit tables are active
  device.SetHorizontalMirror(true);
  const int w = 340, h = 250;
  std::vector<std::uint16_t> samples(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      samples[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint16_t>(x * 150 + y);
    }
  }
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 6);
  int unit = 0;
  device.RawToRgb(
      std::span(reinterpret_cast<const std::uint8_t*>(samples.data()), samples.size() * 2), 2, out,
      unit);
  EXPECT_EQ(unit, 6);
  // Internal: row 0 as the sensor gave it, each sample in all three channels.
  ASSERT_EQ(internal_seen.size(), 340u * 3);
  EXPECT_EQ(internal_seen[0], 0);
  EXPECT_EQ(internal_seen[3 * 10 + 2], 1500);
  // User: the first buffer row is the last sensor row, mirrored, through the tables.
  const auto table = device.Pipeline16().CopyTable(1);
  ASSERT_EQ(user_seen.size(), 340u * 3);
  EXPECT_EQ(user_seen[0], table[339 * 150 + 249]);
  EXPECT_EQ(user_seen[3 * 339 + 1], table[249]);
  const auto* out16 = reinterpret_cast<const std::uint16_t*>(out.data());
  EXPECT_EQ(out16[0], user_seen[0]);
}

}  // namespace
