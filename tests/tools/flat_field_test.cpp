// Flatfix without its window: averaging frames of the empty field, the
// correction records of an average, and a measurement of a (fake) camera that
// opens it as the camera window does, writes the files and closes it again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "camera_ui/core/back_correction.h"
#include "platform/ini_file.h"
#include "tests/camera_ui/fake_camera_calls.h"
#include "tools/flatfix/core/background_measure.h"
#include "tools/flatfix/core/flat_field.h"

namespace flatfix {
namespace {

using camera_ui::BackCorrPoint;

// A bottom-up RGB24 frame from a function of (x, y, channel).
template <typename F>
std::vector<std::uint8_t> Frame(int width, int height, F value) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c)
        rgb[(static_cast<std::size_t>(y) * width + x) * 3 + c] =
            static_cast<std::uint8_t>(value(x, y, c));
  return rgb;
}

TEST(FlatField, AFlatFieldNeedsNoRecords) {
  EXPECT_TRUE(
      ComputeFlatField(Frame(16, 8, [](int, int, int c) { return 100 + 20 * c; }), 16, 8).empty());
  // A black channel cannot be corrected; it gives no records either.
  EXPECT_TRUE(ComputeFlatField(Frame(16, 8, [](int, int, int c) { return c == 2 ? 0 : 90; }), 16, 8)
                  .empty());
}

// Three hot pixels on grey 100: only they get records, their hot channel
// the percentage of the mean, the others 100 (the mean itself moves a little
// with them, which the expected values take in).
TEST(FlatField, HotPixelsGetTheirPercentages) {
  const int width = 20, height = 10;
  auto hot = [](int x, int y) {
    return (x == 3 && y == 1) || (x == 19 && y == 9) || (x == 0 && y == 5);
  };
  const auto frame = Frame(width, height, [&](int x, int y, int c) {
    if (x == 3 && y == 1)
      return 255;  // white
    if (hot(x, y) && c == 1)
      return 200;  // green only
    return 100;
  });
  const std::vector<BackCorrPoint> points = ComputeFlatField(frame, width, height);
  ASSERT_EQ(points.size(), 3u);
  const double n = width * height;
  const double blue_mean = (100 * (n - 1) + 255) / n;
  const double green_mean = (100 * (n - 3) + 255 + 400) / n;
  EXPECT_EQ(points[0].x, 3);
  EXPECT_EQ(points[0].y, 1);
  EXPECT_EQ(points[0].percent[0], std::lround(100 * 255 / blue_mean));
  EXPECT_EQ(points[0].percent[1], std::lround(100 * 255 / green_mean));
  EXPECT_EQ(points[1].x, 0);
  EXPECT_EQ(points[1].y, 5);
  EXPECT_EQ(points[1].percent[0], 100);
  EXPECT_EQ(points[1].percent[1], std::lround(100 * 200 / green_mean));
  EXPECT_EQ(points[1].percent[2], 100);
  EXPECT_EQ(points[2].x, 19);
  EXPECT_EQ(points[2].y, 9);

  // Applied, the records bring each pixel back to the means.
  std::vector<std::uint8_t> corrected = frame;
  camera_ui::ApplyBackCorrection(corrected, width, height, points);
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(corrected[(1 * width + 3) * 3 + c], 100, 2) << c;
}

// A gradient from 50 to 150 along x: everything further than 3 % from the
// mean of 100 is corrected, within it nothing; percentages stay 1..255.
TEST(FlatField, AGradientIsCorrectedBeyondTheThreshold) {
  const int width = 101, height = 2;
  const auto frame = Frame(width, height, [](int x, int, int) { return 50 + x; });
  const std::vector<BackCorrPoint> points = ComputeFlatField(frame, width, height);
  ASSERT_EQ(points.size(), static_cast<std::size_t>(2 * (width - 7)));
  for (const BackCorrPoint& p : points) {
    EXPECT_GT(std::abs(p.x - 50), 3) << p.x;
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(p.percent[c], 50 + p.x);
  }
  // Far off the mean: limited to 1 .. 255.
  const auto extreme = Frame(4, 1, [](int x, int, int) { return x == 0 ? 255 : x == 1 ? 1 : 30; });
  const std::vector<BackCorrPoint> limited = ComputeFlatField(extreme, 4, 1);
  ASSERT_EQ(limited.size(), 4u);
  EXPECT_EQ(limited[0].percent[0], 255);
  EXPECT_EQ(limited[1].percent[0], 1);
}

TEST(FlatField, FramesAreAveragedRounded) {
  FrameAverager averager(2, 1);
  EXPECT_TRUE(averager.Add(std::vector<std::uint8_t>{10, 20, 30, 40, 50, 60}));
  EXPECT_TRUE(averager.Add(std::vector<std::uint8_t>{11, 20, 30, 40, 50, 255}));
  EXPECT_FALSE(averager.Add(std::vector<std::uint8_t>{1, 2, 3})) << "another size";
  EXPECT_EQ(averager.Frames(), 2);
  EXPECT_EQ(averager.Average(), (std::vector<std::uint8_t>{11, 20, 30, 40, 50, 158}));
}

class MeasureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::remove(camera_ui::BackCorrIniPath().c_str());
    std::remove(camera_ui::BackCorrRecordPath(30, 16, 8).c_str());
    calls.Update([](camera_ui::test::FakeCameraCalls::State& s) {
      s.width = 16;
      s.height = 8;
      s.team = 2;
    });
    // Every frame grey 100 but for a hot pixel at (5, 2).
    calls.SetDecode([](std::span<std::uint8_t>, std::span<std::uint8_t> rgb, int width, int) {
      std::fill(rgb.begin(), rgb.begin() + 16 * 8 * 3, 100);
      std::fill_n(rgb.begin() + (2 * width + 5) * 3, 3, 200);
      return 1;
    });
  }
  camera_ui::test::FakeCameraCalls calls{30};
};

TEST_F(MeasureTest, TheCameraOpensInThePreviewResolutionAndClosesAfterTheFrames) {
  MeasureSettings settings;
  settings.preview_resolution = 1;
  settings.frames = 4;
  std::vector<int> progress;
  const MeasureResult result = MeasureBackground(calls, settings, [&](int done, int total) {
    EXPECT_EQ(total, 4);
    progress.push_back(done);
    return true;
  });
  EXPECT_EQ(result.outcome, MeasureOutcome::kDone);
  EXPECT_EQ(result.camera_id, 30);
  EXPECT_EQ(result.records, 1u);
  EXPECT_EQ(calls.Log({"Init", "ReadParameter", "UnInit"}),
            (std::vector<std::string>{"Init(1)", "ReadParameter(2)", "UnInit()"}));
  EXPECT_EQ(calls.Count("Decode"), 5) << "the first frame is skipped";
  EXPECT_EQ(progress.back(), 4);
  EXPECT_EQ(GetPrivateProfileInt("CAMERA_30", "16_8", 0, camera_ui::BackCorrIniPath().c_str()), 1u);
  const auto points =
      camera_ui::ReadBackCorrRecords(camera_ui::BackCorrRecordPath(30, 16, 8), 1, 16, 8);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].x, 5);
  EXPECT_EQ(points[0].y, 2);
}

TEST_F(MeasureTest, CancelAndFailuresCloseTheCameraAndWriteNothing) {
  MeasureSettings settings;
  settings.frames = 4;
  MeasureResult result = MeasureBackground(calls, settings, [](int done, int) { return done < 2; });
  EXPECT_EQ(result.outcome, MeasureOutcome::kCancelled);
  EXPECT_EQ(calls.Count("UnInit"), 1);

  calls.SetGrab([](std::span<std::uint8_t>) { return 0; });
  result = MeasureBackground(calls, settings);
  EXPECT_EQ(result.outcome, MeasureOutcome::kNoFrames);
  EXPECT_EQ(calls.Count("UnInit"), 2);

  calls.SetResult("Init", 0);
  result = MeasureBackground(calls, settings);
  EXPECT_EQ(result.outcome, MeasureOutcome::kNoCamera);
  EXPECT_EQ(calls.Count("UnInit"), 2) << "never opened";
  EXPECT_FALSE(std::fopen(camera_ui::BackCorrRecordPath(30, 16, 8).c_str(), "rb"));
}

}  // namespace
}  // namespace flatfix
