// The area white balance of the preview window against the simulated colour
// camera under a coloured illuminant: the chosen region gives the camera its
// gains, mapped through what the surface shows (the whole image or a crop),
// and an empty selection or Cancel changes nothing. The camera's four
// patches of the top row are white, red, green and blue, left to right, over
// grey, cyan, magenta and yellow.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "camera_api/qvvcamera.h"
#include "camera_ui/core/camera_calls.h"
#include "camera_ui/core/white_balance.h"
#include "camera_ui/widgets/camera_preview_wnd.h"
#include "camera_ui/widgets/preview_surface.h"
#include "camera_ui/widgets/region_selector.h"
#include "sim/simulated_bus.h"
#include "sim/xav_model.h"
#include "tests/camera_ui/test_clock.h"
#include "tests/ui/gui_test_util.h"

namespace camera_ui {
namespace {

using test::TestClock;
using test::WaitFor;

// Answers with a rectangle of the surface (nothing: Cancel).
class AnsweringRegion : public RegionSelector {
 public:
  std::optional<QRect> SelectRegion(QWidget*, const QRect& limit) override {
    if (!answer)
      return std::nullopt;
    return answer->translated(limit.topLeft());
  }
  std::optional<QRect> answer;
};

struct Means {
  double blue = 0, green = 0, red = 0;
};

class AreaWhiteBalanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bus.Select(sim::CameraModel::kXav);
    {
      auto lock = bus.Lock();
      static_cast<sim::XavModel&>(*bus.Device()).SetIlluminant(1.3, 1.0, 0.7);
    }
    ASSERT_EQ(QvVCamera_ReflashCamera(), 1);
    ASSERT_EQ(calls->Init(3, nullptr, nullptr), 1);
    ASSERT_EQ(calls->SetGain(64, 64, 64), 1);
    param.nType = 30;
    param.byPreviewRes = 3;
    ASSERT_EQ(calls->GetImageSize(param.nWidth, param.nHeight), 1);
    ASSERT_EQ(param.nWidth, 640);
    preview = std::make_unique<CCameraPreviewWnd>(*calls, nullptr);
    preview->resize(640, 480);
    preview->SetRegionSelector(&region);
    ASSERT_TRUE(preview->StartPreview(param));
    ASSERT_EQ(preview->Surface().size(), QSize(640, 480));
    WaitForFrames(2);
  }
  void TearDown() override {
    preview->StopPreview();
    preview.reset();
    calls->UnInit();
    QvVCamera_SetCamera(-1);
    bus.Select(sim::CameraModel::kNone);
  }

  void WaitForFrames(std::uint64_t more) {
    const std::uint64_t shown = preview->Pipeline().GetCounts().displayed;
    ASSERT_TRUE(WaitFor([&] { return preview->Pipeline().GetCounts().displayed >= shown + more; }));
  }

  // Channel means of the newest decoded frame (bottom-up) over a top-down
  // rectangle of image pixels.
  Means MeansOf(const QRect& area) const {
    const std::vector<std::uint8_t> frame = preview->Pipeline().CopySnapshot();
    Means m;
    const int width = param.nWidth;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      const int row = param.nHeight - 1 - y;
      for (int x = area.left(); x <= area.right(); ++x) {
        const std::uint8_t* px = &frame[(static_cast<std::size_t>(row) * width + x) * 3];
        m.blue += px[0];
        m.green += px[1];
        m.red += px[2];
      }
    }
    const double n = static_cast<double>(area.width()) * area.height();
    return {m.blue / n, m.green / n, m.red / n};
  }

  // Channel means of the camera's raw samples (RGGB) over the same pixels:
  // what the region's demosaicked colours average to inside a patch.
  Means RawMeansOf(const QRect& area) {
    auto lock = bus.Lock();
    const auto& model = static_cast<const sim::XavModel&>(*bus.Device());
    double sums[3] = {0, 0, 0};
    int counts[3] = {0, 0, 0};
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        const int channel = (y & 1) == 0 ? ((x & 1) == 0 ? 2 : 1) : ((x & 1) == 0 ? 1 : 0);
        sums[channel] += model.SampleAt(x, y);
        ++counts[channel];
      }
    }
    return {sums[0] / counts[0], sums[1] / counts[1], sums[2] / counts[2]};
  }

  WhiteBalanceGains CameraGains() const {
    WhiteBalanceGains g;
    EXPECT_EQ(calls->GetGain(g.red, g.green, g.blue), 1);
    return g;
  }

  // Within `percent` of the reference.
  static bool Near(double value, double reference, double percent) {
    return std::abs(value - reference) <= reference * percent / 100.0;
  }

  TestClock clock{true, 5};
  platform::ScopedClock scoped_clock{clock};
  sim::SimulatedBus& bus = sim::SimulatedBus::Instance();
  std::unique_ptr<CameraCalls> calls = MakeQvVCameraCalls();
  CameraParam param;
  AnsweringRegion region;
  std::unique_ptr<CCameraPreviewWnd> preview;
};

// Patches in image pixels of 640 x 480, inside their borders.
const QRect kWhitePatch(20, 20, 120, 200);
const QRect kRedPatch(180, 20, 120, 200);

TEST_F(AreaWhiteBalanceTest, TheWhitePatchComesOutGrey) {
  const Means before = MeansOf(kWhitePatch);
  ASSERT_GT(before.red, before.green * 1.15) << "the illuminant is reddish";
  ASSERT_LT(before.blue, before.green * 0.85) << "and short of blue";

  // The surface shows the whole image one to one.
  region.answer = kWhitePatch;
  const std::optional<WhiteBalanceGains> gains = preview->AreaWhiteBalance();
  ASSERT_TRUE(gains);
  EXPECT_EQ(gains->green, 64);
  EXPECT_LT(gains->red, 64);
  EXPECT_GT(gains->blue, 64);
  EXPECT_EQ(CameraGains(), *gains);
  EXPECT_EQ(preview->Pipeline().GetRunState(), PreviewPipeline::kRunning);

  WaitForFrames(3);
  const Means after = MeansOf(kWhitePatch);
  EXPECT_TRUE(Near(after.red, after.green, 4)) << after.red << " " << after.green;
  EXPECT_TRUE(Near(after.blue, after.green, 4)) << after.blue << " " << after.green;
}

// The red patch's own gains: its red is far above its green (the red gain
// goes to the bottom of the range), while its neighbours (white beside it,
// cyan below) would give quite other gains. A crop that shows the red and the
// green patch puts the red one under the left half of the surface.
TEST_F(AreaWhiteBalanceTest, TheRedPatchGivesItsOwnGainsWithAndWithoutACrop) {
  const Means red = RawMeansOf(kRedPatch);
  const int expected_blue = static_cast<int>(red.green * 64 / red.blue);
  ASSERT_GT(red.red, red.green * 3);

  region.answer = kRedPatch;
  std::optional<WhiteBalanceGains> gains = preview->AreaWhiteBalance();
  ASSERT_TRUE(gains);
  EXPECT_EQ(gains->red, kMinColourGain);
  EXPECT_NEAR(gains->blue, expected_blue, 3);

  // Back to unity, then the same patch through a crop.
  ASSERT_EQ(calls->SetGain(64, 64, 64), 1);
  preview->Pipeline().SetCrop({160, 0, 480, 240});
  preview->FitDisplayRect();
  ASSERT_EQ(preview->Surface().size(), QSize(640, 480));
  WaitForFrames(3);
  region.answer = QRect(40, 40, 240, 400);  // image 180..300 x 20..220
  gains = preview->AreaWhiteBalance();
  ASSERT_TRUE(gains);
  EXPECT_EQ(gains->red, kMinColourGain);
  EXPECT_NEAR(gains->blue, expected_blue, 3);
}

TEST_F(AreaWhiteBalanceTest, AnEmptySelectionOrCancelChangesNothing) {
  ASSERT_EQ(calls->SetGain(70, 64, 60), 1);
  for (const std::optional<QRect>& answer :
       {std::optional<QRect>(), std::optional<QRect>(QRect(100, 100, 0, 0)),
        std::optional<QRect>(QRect(100, 100, 50, 0))}) {
    region.answer = answer;
    EXPECT_FALSE(preview->AreaWhiteBalance());
    EXPECT_EQ(CameraGains(), (WhiteBalanceGains{70, 64, 60}));
    EXPECT_EQ(preview->Pipeline().GetRunState(), PreviewPipeline::kRunning);
  }
}

}  // namespace
}  // namespace camera_ui
