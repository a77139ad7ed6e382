// Writing a snapshot against the simulated cameras through the camera
// library: the monochrome camera's BMP is its last decoded frame before any
// correction (or its crop), its raw file is the driver's capture under a
// ".raw" name that never overwrites the last one; the colour camera captures
// at the capture resolution.
#include "camera_ui/capture/snapshot_saver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "camera_api/qvvcamera.h"
#include "camera_ui/core/camera_calls.h"
#include "camera_ui/core/preview_pipeline.h"
#include "sim/simulated_bus.h"
#include "tests/camera_ui/shown_frames.h"
#include "tests/camera_ui/test_clock.h"

namespace camera_ui {
namespace {

namespace fs = std::filesystem;
using test::InHome;
using test::ShownFrames;
using test::TestClock;
using test::WaitFor;

constexpr unsigned kBmp = 2, kRaw = 4, kTiff = 8;

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

int Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24;
}

class SimulatedSnapshotTest : public ::testing::Test {
 protected:
  void TearDown() override {
    pipeline.StopThreads();
    calls->UnInit();
    QvVCamera_SetCamera(-1);
    bus.Select(sim::CameraModel::kNone);
  }

  void Start(sim::CameraModel model, int type, std::uint8_t resolution) {
    bus.Select(model);
    ASSERT_EQ(QvVCamera_ReflashCamera(), 1);
    ASSERT_EQ(QvVCameraGetCameraID().id, type);
    ASSERT_EQ(calls->Init(resolution, nullptr, nullptr), 1);
    param.nType = type;
    param.byPreviewRes = resolution;
    param.Snap.bTimeStamp = 0;
    ASSERT_EQ(calls->GetImageSize(param.nWidth, param.nHeight), 1);
    ASSERT_TRUE(pipeline.StartPreview(param));
    ASSERT_TRUE(WaitFor([&] { return sink.Count() >= 2; }));
  }

  // The camera alone moves the clock (it waits for frames in short steps).
  TestClock clock{true, 5};
  platform::ScopedClock scoped{clock};
  sim::SimulatedBus& bus = sim::SimulatedBus::Instance();
  std::unique_ptr<CameraCalls> calls = MakeQvVCameraCalls();
  ShownFrames sink;
  PreviewPipeline pipeline{*calls, sink};
  CameraParam param;
  SnapshotSaver saver{*calls, pipeline};
};

// Type 36 writes the last decoded frame: a 54-byte header and the frame as
// decoded, not as corrected for the display.
TEST_F(SimulatedSnapshotTest, MonochromeBmpIsTheDecodedFrameBeforeCorrection) {
  Start(sim::CameraModel::kXomII, 36, 1);
  auto records = std::make_shared<std::vector<BackCorrPoint>>();
  for (int x = 0; x < 64; ++x)
    records->push_back({x, 10, {50, 50, 50}, 0});
  pipeline.SetBackCorrection(records, true);
  const std::size_t shown = sink.Count();
  ASSERT_TRUE(WaitFor([&] { return sink.Count() >= shown + 2; }));

  param.Snap.uiFiletype = kBmp;
  const std::string path = InHome("mono.bmp");
  const SnapshotOutcome outcome = saver.Save(path, param);
  ASSERT_TRUE(outcome.Written());
  EXPECT_EQ(outcome.path, path);
  const std::vector<std::uint8_t> bmp = ReadFile(path);
  const std::vector<std::uint8_t> decoded = pipeline.CopySnapshot();
  ASSERT_EQ(bmp.size(), 54 + decoded.size());
  EXPECT_EQ(Le32(bmp, 18), param.nWidth);
  EXPECT_EQ(Le32(bmp, 22), param.nHeight);
  EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), bmp.begin() + 54));
  EXPECT_NE(sink.Last(), decoded) << "the display shows the corrected frame";
}

TEST_F(SimulatedSnapshotTest, CropBmpHasTheCropsSize) {
  Start(sim::CameraModel::kXomII, 36, 1);
  const CropRect crop{100, 50, 420, 290};
  pipeline.SetCrop(crop);
  param.Snap.uiFiletype = kBmp;
  const std::string path = InHome("crop.bmp");
  ASSERT_TRUE(saver.Save(path, param).Written());
  const std::vector<std::uint8_t> bmp = ReadFile(path);
  std::vector<std::uint8_t> cut(320 * 240 * 3);
  CopyCropRegion(crop, pipeline.CopySnapshot(), param.nWidth, param.nHeight, cut);
  ASSERT_EQ(bmp.size(), 54 + cut.size());
  EXPECT_EQ(Le32(bmp, 18), 320);
  EXPECT_EQ(Le32(bmp, 22), 240);
  EXPECT_TRUE(std::equal(cut.begin(), cut.end(), bmp.begin() + 54));
}

// Raw goes through the driver's capture, named ".raw"; the next one gets a
// name of its own and leaves the first as it was.
TEST_F(SimulatedSnapshotTest, MonochromeRawIsCapturedUnderItsOwnName) {
  Start(sim::CameraModel::kXomII, 36, 1);
  param.Snap.uiFiletype = kRaw;
  const std::string folder = fs::current_path().string();
  const std::string first = MakeCaptureFileName(param, folder, 0, false, false);
  EXPECT_EQ(first, folder + "/Vq.raw");
  const SnapshotOutcome one = saver.Save(first, param);
  ASSERT_TRUE(one.Written());
  EXPECT_EQ(one.path, first);
  const std::vector<std::uint8_t> first_bytes = ReadFile(first);
  EXPECT_FALSE(first_bytes.empty());

  const std::string second = MakeCaptureFileName(param, folder, 0, false, false);
  EXPECT_EQ(second, folder + "/Vq_1.raw");
  ASSERT_TRUE(saver.Save(second, param).Written());
  EXPECT_EQ(ReadFile(first), first_bytes);
  EXPECT_EQ(pipeline.GetRunState(), PreviewPipeline::kRunning) << "the preview runs again";
}

// Type 30 captures at the capture resolution, whatever the preview shows.
TEST_F(SimulatedSnapshotTest, ColourCaptureHasTheCaptureResolution) {
  Start(sim::CameraModel::kXav, 30, 3);
  ASSERT_EQ(param.nWidth, 640);
  param.byCaptureRes = 1;
  param.Snap.uiFiletype = kBmp;
  const SnapshotOutcome bmp = saver.Save(InHome("colour.bmp"), param);
  ASSERT_TRUE(bmp.Written());
  const std::vector<std::uint8_t> bytes = ReadFile(bmp.path);
  EXPECT_EQ(Le32(bytes, 18), 1280);
  EXPECT_EQ(Le32(bytes, 22), 960);
  // The driver names its TIFF ".tif", whatever the name asked for.
  param.Snap.uiFiletype = kTiff;
  const SnapshotOutcome tiff = saver.Save(InHome("colour.tiff"), param);
  ASSERT_TRUE(tiff.Written());
  EXPECT_EQ(tiff.path, InHome("colour.tif"));
  ASSERT_TRUE(WaitFor([&] {
    const std::size_t shown = sink.Count();
    return WaitFor([&] { return sink.Count() > shown; });
  })) << "the preview runs again";
}

}  // namespace
}  // namespace camera_ui
