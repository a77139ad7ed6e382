// The simulated monochrome CCD camera on its own: requests, frame layout,
// timing and scene, driven directly (no bus, no driver).
#include "sim/xomii_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/clock.h"

namespace {

using sim::XomIIModel;

drivers::ControlSetup Out(std::uint8_t request, std::uint16_t value, std::uint16_t index = 0) {
  return {drivers::kVendorOut, request, value, index};
}

sim::ControlReply Send(XomIIModel& m, std::uint8_t request, std::uint16_t value,
                       std::uint16_t index = 0) {
  std::vector<std::uint8_t> data(10);
  return m.HandleControl(Out(request, value, index), data);
}

class XomIIModelTest : public ::testing::Test {
 protected:
  platform::ManualClock clock_{1000};
  platform::ScopedClock scoped_{clock_};
  XomIIModel model_;
};

TEST_F(XomIIModelTest, RequestsChangeTheSettingsTheyName) {
  struct Case {
    std::uint8_t request;
    std::uint16_t value, index;
    bool stall;
    int speed, width, gain, black;
  };
  // Each case starts from the power-on settings: speed 2, 8-bit, gain 180, black 2.
  const Case cases[] = {
      {181, 160, 0, false, 1, 1, 180, 2},   {181, 164, 0, false, 5, 1, 180, 2},
      {181, 159, 0, true, 2, 1, 180, 2},    {181, 165, 0, true, 2, 1, 180, 2},
      {185, 5, 0, false, 2, 2, 180, 2},     {185, 10, 0, false, 2, 1, 180, 2},
      {185, 8, 0, true, 2, 1, 180, 2},      {183, 1023, 1, false, 2, 1, 1023, 2},
      {183, 0, 1, true, 2, 1, 180, 2},      {183, 1024, 1, true, 2, 1, 180, 2},
      {183, 255, 2, false, 2, 1, 180, 255}, {183, 256, 2, true, 2, 1, 180, 2},
      {183, 5, 7, true, 2, 1, 180, 2},      {180, 9, 0, true, 2, 1, 180, 2},
      {186, 0, 0, true, 2, 1, 180, 2},
  };
  for (const Case& c : cases) {
    XomIIModel m;
    const auto reply = Send(m, c.request, c.value, c.index);
    EXPECT_EQ(reply.stall, c.stall) << int{c.request} << "/" << c.value << "/" << c.index;
    EXPECT_EQ(m.Current().speed, c.speed);
    EXPECT_EQ(m.Current().bytes_per_sample, c.width);
    EXPECT_EQ(m.Current().gain, c.gain);
    EXPECT_EQ(m.Current().black_level, c.black);
  }
  std::vector<std::uint8_t> in(10);
  EXPECT_TRUE(model_.HandleControl({drivers::kVendorIn, 182, 0, 0}, in).stall);
}

TEST_F(XomIIModelTest, ExposureTakesEffectWithItsHighPart) {
  // 2500 rows = 2 x 1068 + 364.
  Send(model_, 183, 364, 99);
  EXPECT_EQ(model_.Current().exposure_rows, 68u);
  Send(model_, 183, 2, 98);
  EXPECT_EQ(model_.Current().exposure_rows, 2500u);
  // A high part alone keeps the low part the camera has.
  Send(model_, 183, 0, 98);
  EXPECT_EQ(model_.Current().exposure_rows, 364u);
  EXPECT_TRUE(Send(model_, 183, 1068, 99).stall);
}

TEST_F(XomIIModelTest, StartAndStopEndAWaitingRead) {
  EXPECT_FALSE(model_.NextFrame(clock_.NowMs()).has_value());  // not streaming
  EXPECT_TRUE(Send(model_, 180, 10).ends_pending_read);
  EXPECT_TRUE(model_.Current().streaming);
  EXPECT_TRUE(model_.NextFrame(clock_.NowMs()).has_value());
  EXPECT_TRUE(Send(model_, 187, 0).ends_pending_read);
  EXPECT_FALSE(model_.NextFrame(clock_.NowMs()).has_value());
  EXPECT_FALSE(Send(model_, 179, 0).ends_pending_read);
}

TEST_F(XomIIModelTest, FramePeriodIsExposurePlusReadOut) {
  Send(model_, 181, 160);  // speed 1: 74.58 us a row
  Send(model_, 183, 0, 99);
  Send(model_, 183, 10, 98);  // 10680 rows = 796.5 ms
  Send(model_, 180, 10);
  const std::uint64_t start = clock_.NowMs();
  const std::uint64_t expected =
      start + static_cast<std::uint64_t>(std::ceil((10680 + 1024) * double{74.58f} / 1000.0));
  auto frame = model_.NextFrame(start);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->ready_ms, expected);

  // An acknowledgement during the exposure restarts nothing.
  clock_.Advance(100);
  Send(model_, 179, 0);
  EXPECT_EQ(model_.NextFrame(clock_.NowMs())->ready_ms, expected);
  // Gain acts on the read-out only.
  Send(model_, 183, 300, 1);
  EXPECT_EQ(model_.FrameReadyMs(), expected);
  // A new exposure restarts the exposure in progress.
  Send(model_, 183, 0, 99);
  Send(model_, 183, 5, 98);
  EXPECT_EQ(model_.FrameReadyMs(), clock_.NowMs() + static_cast<std::uint64_t>(std::ceil(
                                                        (5340 + 1024) * double{74.58f} / 1000.0)));

  // Once ready, the frame waits; the acknowledgement starts the next one.
  clock_.Set(model_.FrameReadyMs() + 5000);
  EXPECT_EQ(model_.NextFrame(clock_.NowMs())->ready_ms, clock_.NowMs());
  Send(model_, 179, 0);
  EXPECT_GT(model_.NextFrame(clock_.NowMs())->ready_ms, clock_.NowMs() + 400);
}

TEST_F(XomIIModelTest, FrameLayoutInBothDataWidths) {
  Send(model_, 180, 10);
  for (int width : {1, 2}) {
    Send(model_, 185, width == 1 ? 10 : 5);
    const auto frame = model_.NextFrame(clock_.NowMs());
    ASSERT_TRUE(frame);
    const auto& bytes = frame->bytes;
    ASSERT_EQ(bytes.size(), 512u + 1360u * 1024u * width);
    // The read length the driver asks for is exactly the frame.
    EXPECT_EQ(bytes.size(), ((1360u * 1024u * width) / 512u + 1u) * 512u);
    for (int i = 0; i < 512; ++i) {
      ASSERT_EQ(bytes[i], i < 10 ? 0x88 : 0x00) << i;
    }
    for (const auto& [x, y] : {std::pair{0, 0}, {1359, 0}, {5, 700}, {1359, 1023}}) {
      const std::uint16_t v = model_.SampleAt(x, y);
      const std::size_t at = 512 + (static_cast<std::size_t>(y) * 1360 + x) * width;
      EXPECT_EQ(bytes[at], v >> 8) << x << "," << y;
      if (width == 2) {
        EXPECT_EQ(bytes[at + 1], v & 0xFF) << x << "," << y;  // big-endian
      }
    }
  }
}

TEST_F(XomIIModelTest, BrightnessFollowsExposureAndGain) {
  auto signal = [&](int x, int y) {
    return model_.SampleAt(x, y) - model_.Current().black_level * 8 - (x & 3) * 256;
  };
  // The scene is brighter to the right and in odd 128-row bands.
  EXPECT_LT(signal(100, 200), signal(1000, 200));
  EXPECT_GT(signal(1000, 200), signal(1000, 100));
  // The darkest spot, so that nothing below saturates.
  const int base = signal(0, 100);
  Send(model_, 183, 136, 99);
  Send(model_, 183, 0, 98);  // 136 rows: twice the default 68
  EXPECT_NEAR(signal(0, 100), 2 * base, 1);
  // Code 180 + 171 adds 6 dB: about twice the signal again.
  Send(model_, 183, 351, 1);
  EXPECT_NEAR(signal(0, 100) / (2.0 * base), std::pow(10.0, 171 * 0.0351 / 20), 1e-3);
  // Saturation clamps.
  Send(model_, 183, 1023, 1);
  EXPECT_EQ(model_.SampleAt(1359, 200), 0xFFFF);
}

// Ten bytes of 0x88 at the start of a later 512-byte block make the host take
// the frame for two frames: the normal scene never has them, a flat 0x8888 does.
TEST_F(XomIIModelTest, OnlyAFlatMarkerValuedSceneLooksLikeAFrameMarker) {
  Send(model_, 180, 10);
  auto marked_blocks = [&] {
    const auto bytes = model_.NextFrame(clock_.NowMs())->bytes;
    int marked = 0;
    for (std::size_t block = 512; block + 10 <= bytes.size(); block += 512) {
      bool all = true;
      for (int i = 0; i < 10; ++i) {
        all = all && bytes[block + i] == 0x88;
      }
      marked += all;
    }
    return marked;
  };
  // Scan exposures that put the scene's mean near 0x88 in both widths.
  for (int width : {10, 5}) {
    Send(model_, 185, width);
    for (int rows : {40, 68, 90, 120, 200}) {
      Send(model_, 183, static_cast<std::uint16_t>(rows), 99);
      Send(model_, 183, 0, 98);
      EXPECT_EQ(marked_blocks(), 0) << "width " << width << " rows " << rows;
    }
  }
  model_.SetFlatScene(0x8888);
  EXPECT_EQ(marked_blocks(), 1360 * 1024 * 2 / 512);
}

}  // namespace
