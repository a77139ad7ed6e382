// The CMOS device against the simulated colour camera: the requests of each
// read-out start, the gain encoding, the chip versions and their row times and
// speeds, the settle rules, the window of interest, the grab results and the
// colour conversion.
#include "drivers/color_cmos/cmos_device.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "drivers/common/image_pipeline.h"
#include "drivers/common/usb_transport.h"
#include "sim/simulated_bus.h"
#include "sim/xav_model.h"
#include "tests/drivers/request_log.h"
#include "tests/drivers/sim_clock.h"

namespace {

using drivers::CCmosDevice;
using sim::XavModel;
using testing_support::Request;
using testing_support::SimClock;

// Drives a CCmosDevice over a simulated bus and clock, and checks it from three sides: the
// requests it put on the wire, the state it reports, and what the camera model made of both. A
// test usually opens the device in a mode, starts it, moves the clock past the settle time and
// clears the log, so that the next comparison sees only its own requests. Frames land in one
// shared raw buffer, with a 512 byte header before the samples. The members are declared in
// dependency order: clock and transport are in place before the device is built and outlive it.
class CmosDeviceTest : public ::testing::Test {
 protected:
  CmosDeviceTest() {
    auto model = std::make_unique<XavModel>();
    // The pointer is taken before the move, because the bus holds the model from then on. It does
    // not own the model and is good only as long as the bus keeps it.
    model_ = model.get();
    bus_.Install(sim::CameraModel::kXav, std::move(model));
  }

  std::vector<Request> Log() const { return testing_support::RequestsSent(bus_); }

  // Open in `mode`, start, and let the camera settle.
  void OpenAndStart(int mode = 3) {
    device_->SetRoi(360, 272, 640, 480);
    // ASSERT_EQ needs a function that returns void, and on failure it leaves only this helper, not
    // the calling test.
    ASSERT_EQ(device_->Open(nullptr, nullptr, mode), 1);
    device_->Start();
    // Longer than the 1500 ms for which a speed change holds frames back, so a following grab is
    // not refused as too early.
    clock_.Advance(1600);
    bus_.ClearRequestLog();
  }

  // Gives the device's result code: 1 for a good frame, 0 while the camera still settles, and
  // other values for the faults listed in the grab test.
  int Grab() {
    int b = 0;
    return device_->GrabFrame(raw_, b);
  }

  SimClock clock_;
  platform::ScopedClock scoped_clock_{clock_};
  sim::SimulatedBus bus_;
  drivers::ScopedTransport scoped_transport_{bus_};
  XavModel* model_ = nullptr;
  std::unique_ptr<CCmosDevice> device_ = std::make_unique<CCmosDevice>();
  // Has to hold the largest frame read here, the full-size one: 512 + 2592 * 1944 = 5039360 bytes.
  std::vector<std::uint8_t> raw_ = std::vector<std::uint8_t>(drivers::kCmosRawBufferBytes);
};

TEST_F(CmosDeviceTest, ModeStartSendsCodeTimingChipQueryThenSettings) {
  struct Case {
    int mode, subsample, code_value, timing, width, height;
  };
  // In modes 1 to 3 the code is 197 + mode with subsample 1 and 200 + mode with subsample 0, so
  // mode 2 gives 199 or 202. Full size has the one code 192, which is why the last row, asking for
  // subsample 0 in mode 0, expects the same as the first.
  const Case cases[] = {
      {0, 1, 192, 160, 2592, 1944}, {1, 1, 198, 25, 1280, 960},   {2, 1, 199, 25, 1024, 768},
      {3, 1, 200, 25, 640, 480},    {1, 0, 201, 25, 1280, 960},   {2, 0, 202, 25, 1024, 768},
      {3, 0, 203, 25, 640, 480},    {0, 0, 192, 160, 2592, 1944},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " subsample " << c.subsample);
    CCmosDevice device;
    ASSERT_EQ(device.Open(nullptr, nullptr, c.mode), 1);
    EXPECT_EQ(device.GetOutputWidth(), c.width);
    EXPECT_EQ(device.GetRawHeight(), c.height);
    if (c.subsample == 0) {
      // Not started: stored only (and only in modes 1 to 3).
      device.SetSubsample(0);
      EXPECT_EQ(device.GetSubsample(), c.mode == 0 ? 1 : 0);
    }
    bus_.ClearRequestLog();
    device.Start();
    // For request 183 the third number tells the settings apart: 6 is the timing, 53 the gain and
    // 9 the exposure. The last three entries are the defaults a new device applies: speed 1 sent
    // as 161, gain 40 and exposure 52. The chip query 182 comes before them, and its answer
    // decides what a speed means.
    const std::vector<Request> expected{
        {180, c.code_value, 0, 10}, {179, 0, 0, 10},   {183, c.timing, 6, 0}, {182, 0, 17, 10},
        {181, 161, 0, 10},          {183, 40, 53, 10}, {183, 52, 9, 10},
    };
    EXPECT_EQ(Log(), expected);
    EXPECT_TRUE(device.IsStarted());
    EXPECT_TRUE(device.Responding());
    // The model worked out this width from the requests alone, so it shows that the code selects
    // the size the device reports.
    EXPECT_EQ(model_->FrameWidth(), c.width);
  }
}

TEST_F(CmosDeviceTest, AnalogGainCodesOnTheWire) {
  OpenAndStart();
  struct Case {
    int code, stored, value;
  };
  // Codes up to 63 go out unchanged. Above that the value is (code - 63) * 256 + 63: 64 gives 319,
  // 100 gives 37 * 256 + 63 = 9535. Codes outside 1 to 180 are cut to the nearer end before they
  // are stored, so 0 acts as 1 and 500 as 180.
  for (const Case& c : {Case{1, 1, 1}, Case{63, 63, 63}, Case{64, 64, 319}, Case{100, 100, 9535},
                        Case{180, 180, 30015}, Case{0, 1, 1}, Case{500, 180, 30015}}) {
    bus_.ClearRequestLog();
    device_->SetAnalogGain(c.code);
    EXPECT_EQ(device_->GetAnalogGain(), c.stored) << c.code;
    EXPECT_EQ(Log(), (std::vector<Request>{{183, c.value, 53, 10}})) << c.code;
    EXPECT_EQ(model_->Current().gain, c.stored) << c.code;
  }
}

TEST_F(CmosDeviceTest, ChipVersionDecidesRowTimeAndSpeeds) {
  struct Case {
    XavModel::ChipAnswer answer;
    bool responding;
    int chip;
  };
  const Case cases[] = {
      {XavModel::ChipAnswer::k2403, true, drivers::kChip2403},
      {XavModel::ChipAnswer::k2803, true, drivers::kChip2803},
      // A chip the driver does not know, or no answer at all: the query gives
      // up after about a second instead of asking for ever.
      {XavModel::ChipAnswer::kUnknown, false, drivers::kChip2403},
      {XavModel::ChipAnswer::kNone, false, drivers::kChip2403},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    // Must be set before Start, since the chip is asked for during the read-out start.
    model_->SetChipAnswer(c.answer);
    CCmosDevice device;
    ASSERT_EQ(device.Open(nullptr, nullptr, 0), 1);
    bus_.ClearRequestLog();
    const std::uint64_t before = clock_.NowMs();
    device.Start();
    EXPECT_EQ(device.Responding(), c.responding);
    EXPECT_EQ(device.GetChip(), c.chip);
    int queries = 0;
    for (const Request& r : Log())
      queries += r.request == 182;
    if (c.responding) {
      EXPECT_EQ(queries, 1);
    } else {
      EXPECT_GT(queries, 1);
      // Measured on the simulated clock. Without an accepted answer the device still starts,
      // reports that it does not respond and falls back to the 2403.
      EXPECT_LT(clock_.NowMs() - before, 3000u);
    }
  }
}

TEST_F(CmosDeviceTest, RowTimeFollowsModeSubsampleChipAndSpeed) {
  struct Case {
    int mode;
    bool subsample;
    int chip, speed;
    float microseconds;
  };
  // Full size on chip 1 doubles with each speed: 97, 194, 388. The smaller modes divide a length
  // that depends on mode and subsample by a speed-dependent number, as in 3556 / 12 = 296.33. Mode
  // 4 shares the full-size time, and the unknown speed 3 yields 1.0.
  const Case cases[] = {
      {0, true, 1, 0, 97.0f},         {0, true, 1, 1, 194.0f},       {0, true, 1, 2, 388.0f},
      {3, false, 0, 2, 3556.0f / 12}, {3, true, 1, 1, 1540.0f / 18}, {1, false, 0, 0, 2832.0f / 48},
      {2, true, 0, 1, 1924.0f / 24},  {4, false, 1, 0, 97.0f},       {0, true, 1, 3, 1.0f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(drivers::CmosRowTime(c.mode, c.subsample, c.chip, c.speed), c.microseconds)
        << c.mode << " " << c.subsample << " " << c.chip << " " << c.speed;
  }
  EXPECT_NEAR(drivers::CmosRowTime(3, false, 0, 2), 296.33f, 0.01f);
}

TEST_F(CmosDeviceTest, SpeedsOfTheTwoChips) {
  // "2403": the API's speed is the stored one, at most 2.
  OpenAndStart();
  for (const auto& [set, stored] : {std::pair{0, 0}, {2, 2}, {7, 2}, {1, 1}}) {
    bus_.ClearRequestLog();
    device_->SetFrameSpeed(set);
    EXPECT_EQ(device_->GetFrameSpeed(), stored) << set;
    EXPECT_EQ(Log(), (std::vector<Request>{{181, 160 + stored, 0, 10}})) << set;
  }

  // "2803": the API knows 0 and 1, stored as the chip's speeds 1 and 2.
  model_->SetChipAnswer(XavModel::ChipAnswer::k2803);
  // Setting the mode on a started device starts the read-out again, which repeats the chip query
  // and so picks up the new answer.
  device_->SetMode(3);
  EXPECT_EQ(device_->GetChip(), drivers::kChip2803);
  struct Case {
    int set, api;
    int value;
  };
  // The wire value is 160 plus the stored speed, which here is the API's speed plus one: 5 is cut
  // to 1, stored as 2 and sent as 162.
  for (const Case& c : {Case{1, 1, 162}, Case{0, 0, 161}, Case{5, 1, 162}}) {
    bus_.ClearRequestLog();
    device_->SetFrameSpeed(c.set);
    EXPECT_EQ(device_->GetFrameSpeed(), c.api) << c.set;
    EXPECT_EQ(Log(), (std::vector<Request>{{181, c.value, 0, 10}})) << c.set;
  }
  // The stored speed 2 is re-applied as it is after a read-out start.
  device_->SetFrameSpeed(1);
  bus_.ClearRequestLog();
  device_->SetMode(3);
  // Entry 4 of a read-out start is the speed, after the code, 179, the timing and the chip query.
  EXPECT_EQ(Log()[4], (Request{181, 162, 0, 10}));
  EXPECT_EQ(device_->GetFrameSpeed(), 1);
  EXPECT_FLOAT_EQ(device_->GetRowTime(), 1540.0f / 12);
}

TEST_F(CmosDeviceTest, SettleWindowsOfTheSettings) {
  // Before the first mode start a speed is not stored or sent, yet frames wait.
  ASSERT_EQ(device_->Open(nullptr, nullptr, 3), 1);
  bus_.ClearRequestLog();
  device_->SetFrameSpeed(2);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(device_->GetFrameSpeed(), 1);
  // The wait is set even though nothing was sent, so code that changes a speed before Start still
  // delays the first frames.
  EXPECT_EQ(device_->SettleTick(), clock_.NowMs() + 1500);

  device_->Start();
  clock_.Advance(1600);
  EXPECT_EQ(Grab(), 1);

  struct Case {
    const char* name;
    std::function<void()> set;
    std::uint64_t wait_ms;
    int expected;
  };
  // The rows run in order on one device, and each pair brackets a settle time from below and
  // above. The 1000 ms speed row leaves its wait open; the 1600 ms row after it lets that run out,
  // so the mode start rows measure only their own wait.
  const Case cases[] = {
      {"exposure, 100 ms", [&] { device_->SetExposure(60); }, 100, 0},
      {"exposure, 250 ms", [&] { device_->SetExposure(70); }, 250, 1},
      {"gain, 150 ms", [&] { device_->SetAnalogGain(50); }, 150, 0},
      {"gain, 250 ms", [&] { device_->SetAnalogGain(60); }, 250, 1},
      {"speed, 1000 ms", [&] { device_->SetFrameSpeed(0); }, 1000, 0},
      {"speed, 1600 ms", [&] { device_->SetFrameSpeed(1); }, 1600, 1},
      {"mode start, 100 ms", [&] { device_->SetMode(3); }, 100, 0},
      {"mode start, 250 ms", [&] { device_->SetMode(3); }, 250, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.set();
    // The read starts after the wait; the frame it gets is what counts.
    clock_.Advance(c.wait_ms);
    EXPECT_EQ(Grab(), c.expected);
  }
}

TEST_F(CmosDeviceTest, SubsampleSwitchRestartsTheReadOut) {
  OpenAndStart(0);
  // Full size has one read-out only.
  device_->SetSubsample(0);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(device_->GetSubsample(), 1);

  device_->SetMode(1);
  bus_.ClearRequestLog();
  device_->SetExposure(1000);
  device_->SetSubsample(0);
  EXPECT_EQ(device_->GetSubsample(), 0);
  // The first entry is the exposure call itself. The restart then sends the whole start sequence
  // with the new code 201 and ends by sending the stored exposure of 1000 again.
  const std::vector<Request> expected{
      {183, 1000, 9, 10}, {180, 201, 0, 10}, {179, 0, 0, 10},   {183, 25, 6, 0},
      {182, 0, 17, 10},   {181, 161, 0, 10}, {183, 40, 53, 10}, {183, 1000, 9, 10},
  };
  EXPECT_EQ(Log(), expected);
  // One exposure at the new row time passes before frames count.
  const float row_us = device_->GetRowTime();
  EXPECT_FLOAT_EQ(row_us, 2832.0f / 18);
  // 1000 rows at about 157.33 us make 157 ms after the cast drops the fraction. The restart also
  // sends the speed again, but that does not bring the 1500 ms wait of a speed change.
  EXPECT_EQ(device_->SettleTick(),
            clock_.NowMs() + static_cast<std::uint64_t>(1000 * row_us / 1000));
  // The same value again sends nothing.
  bus_.ClearRequestLog();
  device_->SetSubsample(0);
  EXPECT_TRUE(Log().empty());
}

TEST_F(CmosDeviceTest, RegionOfInterestStartsTheSensorWindow) {
  OpenAndStart(3);
  // Destroys the old device before the new one is built; the assignment alone would have both
  // alive for a moment.
  device_.reset();
  device_ = std::make_unique<CCmosDevice>();
  device_->SetRoi(360, 272, 640, 480);
  ASSERT_EQ(device_->Open(nullptr, nullptr, 9), 1);  // above 4 counts as 4
  EXPECT_EQ(device_->GetMode(), 4);
  bus_.ClearRequestLog();
  device_->Start();
  const std::vector<Request> log = Log();
  ASSERT_GE(log.size(), 4u);
  const std::vector<Request> start(log.begin(), log.begin() + 4);
  // The window goes out vertical value first: 272 becomes 321 (49 more) and 360 becomes 368 (8
  // more), then height 480 before width 640. The code is the full-size one, 192.
  EXPECT_EQ(start,
            (std::vector<Request>{
                {180, 192, 0, 10}, {189, 321, 368, 2}, {190, 480, 640, 10}, {179, 0, 0, 10}}));
  EXPECT_EQ(device_->GetOutputWidth(), 640);
  EXPECT_EQ(device_->GetOutputHeight(), 480);
  clock_.Advance(1600);
  ASSERT_EQ(Grab(), 1);
  // The frame is the sensor's window at 360, 272.
  EXPECT_EQ(raw_[512 + 100 * 640 + 30], model_->SampleAt(30, 100));
  // Sample (30, 100) of the window sits at 360 + 30 and 272 + 100 on the sensor.
  EXPECT_EQ(model_->SensorPosition(30, 100), (std::pair{390, 372}));
}

TEST_F(CmosDeviceTest, RegionOfInterestIsRoundedAndCutToTheSensor) {
  struct Case {
    int x, y, width, height;
    int out_width, out_height;
  };
  // Sizes go down to a multiple of 4, so 642 x 483 becomes 640 x 480. A window that runs over the
  // edge keeps what is left, 2592 - 2500 = 92 by 1944 - 1900 = 44, and 2 x 2 is raised to the
  // minimum of 4 x 4.
  for (const Case& c : {Case{361, 275, 642, 483, 640, 480}, Case{2500, 1900, 640, 480, 92, 44},
                        Case{0, 0, 2, 2, 4, 4}}) {
    CCmosDevice device;
    device.SetRoi(c.x, c.y, c.width, c.height);
    ASSERT_EQ(device.Open(nullptr, nullptr, 4), 1);
    EXPECT_EQ(device.GetOutputWidth(), c.out_width) << c.x;
    EXPECT_EQ(device.GetOutputHeight(), c.out_height) << c.x;
  }
}

TEST_F(CmosDeviceTest, GrabResultsOfTheCamerasFaults) {
  OpenAndStart(3);
  struct Case {
    const char* name;
    std::function<void()> knob;
    int expected;
  };
  // Too little data gives -3, whether nothing, half a frame or no answer arrives. A full-length
  // read with a wrong marker gets its own code, 8 or 9.
  const Case cases[] = {
      {"clean frame", [] {}, 1},
      {"no bytes", [&] { bus_.InjectReadFault(sim::ReadFault::kZeroRead); }, -3},
      {"half a frame", [&] { bus_.InjectReadFault(sim::ReadFault::kShortRead); }, -3},
      {"no start marker", [&] { bus_.InjectReadFault(sim::ReadFault::kBadFirstMarker); }, 8},
      {"marker in a later block",
       [&] { bus_.InjectReadFault(sim::ReadFault::kMarkerInLaterBlock); }, 9},
      {"silent camera", [&] { bus_.InjectReadFault(sim::ReadFault::kStall); }, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.knob();
    EXPECT_EQ(Grab(), c.expected);
  }
  // Every read asks for the header and all the samples, and ends with 179.
  EXPECT_EQ(device_->FrameReadLength(), 512u + 640 * 480);
  const auto log = Log();
  ASSERT_FALSE(log.empty());
  // The last read was the silent camera's, so a failed read sends the closing 179 too. Its fourth
  // number is 0, where the 179 of a read-out start has 10.
  EXPECT_EQ(log.back(), (Request{179, 0, 0, 0}));
  // A buffer too small for the frame is not read into.
  std::vector<std::uint8_t> small(512 + 100);
  int b = 0;
  EXPECT_EQ(device_->GrabFrame(small, b), -3);
}

TEST_F(CmosDeviceTest, FullSizeFrameArrivesWhole) {
  OpenAndStart(0);
  ASSERT_EQ(Grab(), 1);
  // The last samples are this frame's, not a stale tail.
  const int w = 2592, h = 1944;
  EXPECT_EQ(raw_[512 + static_cast<std::size_t>(w) * h - 1], model_->SampleAt(w - 1, h - 1));
  // Still in the last row, 300 samples from the end, so a read that lost only its final part would
  // show up here.
  EXPECT_EQ(raw_[512 + static_cast<std::size_t>(w) * h - 300], model_->SampleAt(w - 300, h - 1));
}

TEST_F(CmosDeviceTest, ConvertsBayerFramesThroughThePipeline) {
  int internal_calls = 0, user_calls = 0;
  std::vector<std::uint8_t> seen_by_internal;
  device_->SetRoi(360, 272, 640, 480);
  // The user's hook is the first argument and the internal one the second; the counters would swap
  // if the order changed.
  ASSERT_EQ(device_->Open(
                [&](std::uint8_t*) {
                  ++user_calls;
                  return 1;
                },
                [&](std::uint8_t* frame) {
                  ++internal_calls;
                  seen_by_internal.assign(frame, frame + 640 * 3);
                  return 1;
                },
                3),
            1);
  device_->Start();
  clock_.Advance(1600);
  ASSERT_EQ(Grab(), 1);
  std::vector<std::uint8_t> out(640 * 480 * 3);
  int unit = 0;
  // The conversion takes samples only, so the 512 byte header is skipped first.
  device_->RawToRgb(std::span(raw_).subspan(512), 1, out, unit);
  EXPECT_EQ(unit, 3);
  EXPECT_EQ(internal_calls, 1);
  EXPECT_EQ(user_calls, 1);
  EXPECT_EQ(device_->Pipeline().GetPattern(), drivers::CImagePipeline::kPatternRGGB);

  // Default gains 64 are 1.0 in the pipeline, byte 0 blue and byte 2 red.
  device_->SetGains(128, 64, 32);
  // Gain 0 belongs to blue, 32 / 64 = 0.5, and gain 2 to red, 128 / 64 = 2.0, the reverse of the
  // argument order of SetGains.
  EXPECT_FLOAT_EQ(device_->Pipeline().GetGain0(), 0.5f);
  EXPECT_FLOAT_EQ(device_->Pipeline().GetGain2(), 2.0f);
  int r = 0, g = 0, b = 0;
  device_->GetGains(&r, &g, &b);
  EXPECT_EQ(r, 128);
  EXPECT_EQ(g, 64);
  EXPECT_EQ(b, 32);
  device_->SetSaturation(64);
  EXPECT_EQ(device_->GetSaturation(), 64);
  // The pipeline holds its own scale: 64 here becomes 64 * 512 = 32768, while the device's getter
  // still returns 64.
  EXPECT_EQ(device_->Pipeline().GetSaturation(), 32768);

  // A frame the pipeline refuses skips the hooks.
  std::vector<std::uint8_t> small_out(16);
  // 16 bytes cannot hold the 640 * 480 * 3 of the converted frame, so both counters stay at 1 from
  // the first conversion.
  device_->RawToRgb(std::span(raw_).subspan(512), 1, small_out, unit);
  EXPECT_EQ(internal_calls, 1);
  EXPECT_EQ(user_calls, 1);
}

TEST_F(CmosDeviceTest, CloseStopsAndClearsStarted) {
  OpenAndStart(3);
  device_->Close();
  EXPECT_FALSE(device_->IsStarted());
  // The helper cleared the log after the start, so the single 187 is everything Close sends.
  EXPECT_EQ(Log(), (std::vector<Request>{{187, 0, 0, 10}}));
  // Settings are stored but not sent while stopped.
  bus_.ClearRequestLog();
  device_->SetExposure(300);
  device_->SetAnalogGain(70);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(device_->GetExposure(), 300u);
  EXPECT_EQ(device_->GetAnalogGain(), 70);
}

}  // namespace
