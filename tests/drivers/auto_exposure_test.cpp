// The drivers' automatic exposure: one step of each variant from a measured
// frame to the new exposure rows (and, for the CCD, the gain), the gain table
// and the central windows it measures.
#include "drivers/color_cmos/cmos_auto_exposure.h"
#include "drivers/mono_ccd/ccd_auto_exposure.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "tests/drivers/fake_camera_device.h"

namespace {

using drivers::CAutoExposure;
using drivers::CCcdAutoExposure;
using drivers::CCmosAutoExposure;
using testing_support::FakeCameraDevice;

// The fake device's mode 0 is 16 x 12.
constexpr int kWidth = 16, kHeight = 12;

std::vector<std::uint8_t> Uniform(int value, int bytes_per_sample = 1) {
  std::vector<std::uint8_t> frame(static_cast<std::size_t>(kWidth) * kHeight * bytes_per_sample);
  for (std::size_t i = 0; i < frame.size(); i += bytes_per_sample) {
    // 16-bit samples are little-endian; the high byte counts.
    frame[i + bytes_per_sample - 1] = static_cast<std::uint8_t>(value);
  }
  return frame;
}

class AutoExposureTest : public ::testing::Test {
 protected:
  AutoExposureTest() { device_.Open(nullptr, nullptr, 0); }

  platform::ManualClock clock_{0, true};
  platform::ScopedClock scoped_{clock_};
  FakeCameraDevice device_;
};

TEST_F(AutoExposureTest, CcdGainTable) {
  for (const auto& [code, factor] :
       {std::pair{0, 1.9953}, {180, 4.1210}, {270, 5.9293}, {1023, 124.45}}) {
    EXPECT_NEAR(CCcdAutoExposure::CcdGainFactor(code), factor, 0.0001 * factor) << code;
  }
}

TEST_F(AutoExposureTest, CcdStepFoldsTheGainBackAndPauses) {
  struct Case {
    const char* name;
    std::uint32_t rows;
    int gain, mean, target, bytes_per_sample;
    std::uint32_t new_rows;
    int new_gain;
    bool pauses;
  };
  const Case cases[] = {
      {"too dark", 1000, 270, 50, 100, 1, 2000, 270, true},
      {"within the band", 1000, 270, 110, 100, 1, 1000, 270, false},
      {"band edge", 1000, 270, 75, 100, 1, 1000, 270, false},
      {"too bright", 1000, 270, 200, 100, 1, 500, 270, true},
      {"gain below the reference", 1000, 180, 40, 100, 1, 1737, 270, true},
      {"black frame counts as 20", 1000, 270, 0, 100, 1, 5000, 270, true},
      {"bounded at 53000 rows", 20000, 270, 0, 100, 1, 53000, 270, true},
      {"16-bit samples by their high byte", 1000, 270, 50, 100, 2, 2000, 270, true},
      {"gain above the reference, too bright", 1000, 400, 255, 100, 1, 664, 270, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCcdAutoExposure ae;
    device_.SetExposure(c.rows);
    device_.SetAnalogGain(c.gain);
    const std::uint64_t before = clock_.NowMs();
    ae.Step(device_, c.target, Uniform(c.mean, c.bytes_per_sample), c.bytes_per_sample);
    EXPECT_EQ(device_.GetExposure(), c.new_rows);
    EXPECT_EQ(device_.GetAnalogGain(), c.new_gain);
    EXPECT_EQ(clock_.NowMs() - before, c.pauses ? 300u : 0u);
  }
}

TEST_F(AutoExposureTest, CmosStepLimitsEachChange) {
  struct Case {
    const char* name;
    std::uint32_t rows;
    int mean, target;
    std::uint32_t new_rows;
  };
  const Case cases[] = {
      {"too dark, limited to 500 more", 200, 10, 100, 700},
      {"too dark, capped at 3000", 2800, 50, 100, 3000},
      // Above the automatic range set by the user: too dark never shortens it.
      {"too dark above 3000", 5000, 10, 100, 5000},
      {"too bright", 1000, 200, 100, 500},
      {"too bright, limited to 500 less", 2000, 250, 100, 1500},
      {"too bright, few rows", 300, 250, 100, 120},
      {"too bright, one row", 10, 255, 40, 1},
      {"within the band", 1000, 110, 100, 1000},
      {"black frame counts as 1", 100, 0, 100, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CCmosAutoExposure::CmosNextRows(c.rows, std::max(c.mean, 1), c.target), c.new_rows);
    CCmosAutoExposure ae;
    device_.SetExposure(c.rows);
    device_.exposure_history_.clear();
    const std::uint64_t before = clock_.NowMs();
    ae.Step(device_, c.target, Uniform(c.mean));
    EXPECT_EQ(device_.GetExposure(), c.new_rows);
    // Nothing is sent when nothing changes, and the step never pauses.
    EXPECT_EQ(device_.exposure_history_.size(), c.new_rows == c.rows ? 0u : 1u);
    EXPECT_EQ(clock_.NowMs(), before);
  }
}

TEST_F(AutoExposureTest, WindowsMeasureTheCentralQuarter) {
  // Bright outside the centre, 60 inside: only the centre counts.
  std::vector<std::uint8_t> frame(kWidth * kHeight, 250);
  for (int y = kHeight / 4; y < 3 * kHeight / 4; ++y) {
    for (int x = kWidth / 4; x < 3 * kWidth / 4; ++x)
      frame[static_cast<std::size_t>(y) * kWidth + x] = 60;
  }
  CAutoExposure::Histogram histogram{};
  CCcdAutoExposure::MeasureCentre(frame, kWidth, kHeight, 1, histogram);
  EXPECT_EQ(histogram[60], (kWidth / 2) * (kHeight / 2));
  EXPECT_EQ(CAutoExposure::HistogramMean(histogram), 60);

  // Bayer, 16 x 16 (the window starts at an even row): red and blue sites
  // 40, greens 200; the brightness is the first.
  constexpr int kBayer = 16;
  std::vector<std::uint8_t> bayer(kBayer * kBayer);
  for (int y = 0; y < kBayer; ++y) {
    for (int x = 0; x < kBayer; ++x)
      bayer[static_cast<std::size_t>(y) * kBayer + x] = ((x + y) & 1) == 0 ? 40 : 200;
  }
  std::array<CAutoExposure::Histogram, 3> bayer_histograms{};
  CCmosAutoExposure::MeasureBayerCentre(bayer, kBayer, kBayer, bayer_histograms);
  EXPECT_EQ(CAutoExposure::HistogramMean(bayer_histograms[0]), 40);
  EXPECT_EQ(CAutoExposure::HistogramMean(bayer_histograms[1]), 200);
  EXPECT_EQ(CAutoExposure::HistogramMean(bayer_histograms[2]), 200);
  // Cells start at w/4 and stop before 3 x (w/4): 4 cells a row, h/4 rows.
  EXPECT_EQ(bayer_histograms[0][40], 2 * 4 * (kBayer / 4));

  // A frame shorter than its size measures nothing.
  CCcdAutoExposure::MeasureCentre(std::span(frame).first(10), kWidth, kHeight, 1, histogram);
  EXPECT_EQ(CAutoExposure::HistogramMean(histogram), 0);
}

}  // namespace
