// The simulated colour CMOS camera on its own: requests, chip answers, frame
// sizes, timing and the Bayer scene, driven directly (no bus, no driver).
#include "sim/xav_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/clock.h"

namespace {

using sim::XavModel;

// Sends an outgoing request with a zeroed 10-byte buffer that is then thrown away, so callers
// judge by the reply or by the model's state. Requests that read from the camera call
// HandleControl with a buffer of their own.
sim::ControlReply Send(XavModel& m, std::uint8_t request, std::uint16_t value,
                       std::uint16_t index = 0) {
  std::vector<std::uint8_t> data(10);
  return m.HandleControl({drivers::kVendorOut, request, value, index}, data);
}

class XavModelTest : public ::testing::Test {
 protected:
  // The clock is declared first so that it is already in place when the model is built and
  // outlives it.
  platform::ManualClock clock_{1000};
  platform::ScopedClock scoped_{clock_};
  XavModel model_;
};

TEST_F(XavModelTest, ModeCodesSelectSizeAndReadOut) {
  struct Case {
    std::uint16_t value;
    int width, height;
    bool subsample;
  };
  // Apart from full size at 192, the codes come in pairs three apart: 200 and 203 both give 640 x
  // 480, the first subsampled and the second not.
  for (const Case& c :
       {Case{192, 2592, 1944, true}, Case{198, 1280, 960, true}, Case{199, 1024, 768, true},
        Case{200, 640, 480, true}, Case{201, 1280, 960, false}, Case{202, 1024, 768, false},
        Case{203, 640, 480, false}}) {
    const sim::ControlReply reply = Send(model_, 180, c.value);
    EXPECT_FALSE(reply.stall) << c.value;
    EXPECT_TRUE(reply.ends_pending_read) << c.value;
    EXPECT_EQ(model_.FrameWidth(), c.width) << c.value;
    EXPECT_EQ(model_.FrameHeight(), c.height) << c.value;
    EXPECT_EQ(model_.Current().subsample, c.subsample) << c.value;
    const auto frame = model_.NextFrame(clock_.NowMs());
    ASSERT_TRUE(frame.has_value());
    // One byte a pixel after a 512-byte header: 640 x 480 gives 307200 + 512 = 307712.
    EXPECT_EQ(frame->bytes.size(), 512u + static_cast<std::size_t>(c.width) * c.height);
    EXPECT_EQ(frame->bytes[9], 0x88);
    // Pixel (1, 1) lies one full row and one byte past the header, at 512 + 640 + 1 = 1153 for a
    // 640-wide frame.
    EXPECT_EQ(frame->bytes[512 + c.width + 1], model_.SampleAt(1, 1));
  }
  // 193 and 204 sit just past accepted codes, so a loose range check would let them through.
  for (const std::uint16_t bad : {0, 193, 204}) {
    EXPECT_TRUE(Send(model_, 180, bad).stall) << bad;
  }
}

TEST_F(XavModelTest, RegistersAndTheirEncodings) {
  struct Case {
    std::uint8_t request;
    std::uint16_t value, index;
    bool stall;
  };
  // The accepted gain codes at index 53 fit high byte plus low byte: 319 is 1 x 256 + 63 for gain
  // 64, and 30015 is 117 x 256 + 63 for gain 180. The refused 30271 would come to 181, and 64 has
  // a low byte above 63.
  const Case cases[] = {
      {183, 63, 53, false},   {183, 319, 53, false}, {183, 30015, 53, false}, {183, 64, 53, true},
      {183, 30271, 53, true}, {183, 0, 53, true},    {183, 100, 9, false},    {183, 0, 9, true},
      {183, 25, 6, false},    {181, 160, 0, false},  {181, 162, 0, false},    {181, 163, 0, true},
      {183, 1, 77, true},     {188, 0, 0, true},     {187, 0, 0, false},
  };
  for (const Case& c : cases) {
    // All cases run on one model, so accepted settings carry over and only the stall is checked
    // here. The int conversion makes the request print as a number and not as a character.
    EXPECT_EQ(Send(model_, c.request, c.value, c.index).stall, c.stall)
        << int{c.request} << " " << c.value << " " << c.index;
  }
  Send(model_, 183, 30015, 53);
  EXPECT_EQ(model_.Current().gain, 180);
  Send(model_, 183, 319, 53);
  EXPECT_EQ(model_.Current().gain, 64);
  Send(model_, 183, 100, 9);
  EXPECT_EQ(model_.Current().exposure_rows, 100u);
}

TEST_F(XavModelTest, ChipAnswers) {
  struct Case {
    XavModel::ChipAnswer answer;
    int length;
    std::uint8_t first, second;
  };
  // An unknown chip, and even one that gives no answer, is not a stall. The caller has to look at
  // the length and the bytes to tell them apart.
  for (const Case& c : {Case{XavModel::ChipAnswer::k2403, 2, 0x24, 0x03},
                        Case{XavModel::ChipAnswer::k2803, 2, 0x28, 0x03},
                        Case{XavModel::ChipAnswer::kUnknown, 2, 0x31, 0x07},
                        Case{XavModel::ChipAnswer::kNone, 0, 0, 0}}) {
    model_.SetChipAnswer(c.answer);
    // Zeroed so that the kNone case can show that nothing was written.
    std::vector<std::uint8_t> data(10, 0);
    const sim::ControlReply reply = model_.HandleControl({drivers::kVendorIn, 182, 0, 17}, data);
    EXPECT_FALSE(reply.stall);
    EXPECT_EQ(reply.length, c.length);
    EXPECT_EQ(data[0], c.first);
    EXPECT_EQ(data[1], c.second);
  }
  std::vector<std::uint8_t> data(10);
  // The same request at index 16 is refused, so the index matters as well as the request number.
  EXPECT_TRUE(model_.HandleControl({drivers::kVendorIn, 182, 0, 16}, data).stall);
}

TEST_F(XavModelTest, WindowFollowsItsRequests) {
  Send(model_, 180, 192);
  EXPECT_FALSE(Send(model_, 189, 321, 368).stall);
  // The value is the height and the index the width, rows before columns.
  EXPECT_FALSE(Send(model_, 190, 480, 640).stall);
  EXPECT_EQ(model_.FrameWidth(), 640);
  EXPECT_EQ(model_.FrameHeight(), 480);
  // Index 368 becomes 360, which is 8 less, and value 321 becomes 272, which is 49 less.
  EXPECT_EQ(model_.SensorPosition(0, 0), (std::pair{360, 272}));
  // A window reaching past the sensor is refused.
  EXPECT_TRUE(Send(model_, 190, 480, 2300).stall);
  // Restarting at full size leaves the window.
  Send(model_, 180, 192);
  EXPECT_EQ(model_.FrameWidth(), 2592);
}

TEST_F(XavModelTest, FramesAreReadyAfterExposureAndReadOut) {
  Send(model_, 180, 200);  // 640 x 480 subsampled, speed 1: 1540 / 18 us a row
  Send(model_, 183, 1000, 9);
  const double row_us = 1540.0 / 18;
  EXPECT_DOUBLE_EQ(model_.RowTimeUs(), row_us);
  // 1480 rows at about 85.56 us take 126.6 ms, which rounds up to 127, so a frame is never
  // reported ready too early.
  const std::uint64_t expected =
      clock_.NowMs() + static_cast<std::uint64_t>(std::ceil((1000 + 480) * row_us / 1000));
  EXPECT_EQ(model_.FrameReadyMs(), expected);
  // The older chip's clock runs slower.
  model_.SetChipAnswer(XavModel::ChipAnswer::k2803);
  EXPECT_DOUBLE_EQ(model_.RowTimeUs(), 1540.0 / 24);
  // The frame handed over early does not restart the exposure; once ready it does.
  clock_.Advance(10);
  Send(model_, 179, 0);
  EXPECT_GT(model_.FrameReadyMs(), clock_.NowMs());
  Send(model_, 187, 0);
  EXPECT_FALSE(model_.NextFrame(clock_.NowMs()).has_value());
}

TEST_F(XavModelTest, SceneIsAMosaicOfTheColourPatches) {
  Send(model_, 180, 192);  // full size: sensor positions are frame positions
  // The test sets neither exposure nor gain, so 52 rows here and gain 40 below must match what the
  // model starts with.
  const int exposure_rows = 52;
  const double exposure_us = exposure_rows * model_.RowTimeUs();
  // The centre of the red patch: red sites bright, blue sites dark.
  const int x = 648 + 324, y = 486;
  const auto expect = [&](int px, int py, int reflectance) {
    const double signal = reflectance * exposure_us * XavModel::GainFactor(40) / 8000.0;
    // The signal is cut to a whole number, then 4 and a step of one that alternates every two
    // columns are added, with a cap at 255. Columns 972 and 973 both halve to 486, which is even,
    // so the step is 0 in these checks.
    const int value = std::min(255, 4 + static_cast<int>(std::trunc(signal)) + ((px >> 1) & 1));
    EXPECT_EQ(model_.SampleAt(px, py), value) << px << ", " << py;
  };
  expect(x, y, 200);         // red site (even row, even column)
  expect(x + 1, y, 40);      // green
  expect(x + 1, y + 1, 40);  // blue
  // Halving the red light halves the red reflectance of 200, hence the 100 expected next.
  model_.SetIlluminant(0.5, 1.0, 1.0);
  expect(x, y, 100);
  // A hot pixel reads full scale.
  model_.AddHotPixel(10, 10);
  EXPECT_EQ(model_.SampleAt(10, 10), 255);
  EXPECT_EQ(XavModel::PatchIndex(0, 0), 0);
  // The last pixel falls in patch 7, so eight patches, four across and two down, cover the sensor.
  EXPECT_EQ(XavModel::PatchIndex(2591, 1943), 7);
}

}  // namespace
