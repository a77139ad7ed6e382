// Writing a snapshot with a fake camera library: what each model does, the
// driver capture's modes set and set back around it, and how failures end:
// nothing counts as written unless the file is there.
#include "camera_ui/capture/snapshot_saver.h"

#include <gtest/gtest.h>

#include "camera_ui/core/camera_calls.h"
#include "camera_ui/core/preview_pipeline.h"
#include "tests/camera_ui/fake_camera_calls.h"
#include "tests/camera_ui/frame_feeder.h"
#include "tests/camera_ui/shown_frames.h"
#include "tests/camera_ui/test_clock.h"

namespace camera_ui {
namespace {

using test::FakeCameraCalls;
using test::FrameFeeder;
using test::InHome;
using test::ShownFrames;
using test::TestClock;
using test::WaitFor;

constexpr unsigned kBmp = 2, kRaw = 4, kTiff = 8;

class FakeSnapshotTest : public ::testing::Test {
 protected:
  void Start(int type) {
    calls = std::make_unique<FakeCameraCalls>(type);
    calls->Update([](FakeCameraCalls::State& s) {
      s.width = 64;
      s.height = 48;
      s.speed_mode = 2;
    });
    calls->SetGrab([this](std::span<std::uint8_t> raw) { return feeder.Grab(raw); });
    calls->Unlog("GetExposureTime");
    pipeline = std::make_unique<PreviewPipeline>(*calls, sink);
    saver = std::make_unique<SnapshotSaver>(*calls, *pipeline);
    param.nType = type;
    param.nWidth = 64;
    param.nHeight = 48;
    param.byCaptureRes = 2;
    ASSERT_TRUE(pipeline->StartPreview(param));
    feeder.Queue(100);
    ASSERT_TRUE(WaitFor([&] { return sink.Count() >= 1; }));
    calls->ClearLog();
  }
  void TearDown() override {
    if (pipeline)
      pipeline->StopPreview();
  }

  TestClock clock{false};
  platform::ScopedClock scoped{clock};
  FrameFeeder feeder{clock, 64, 48};
  ShownFrames sink;
  std::unique_ptr<FakeCameraCalls> calls;
  std::unique_ptr<PreviewPipeline> pipeline;
  std::unique_ptr<SnapshotSaver> saver;
  CameraParam param;
};

// The driver's raw capture runs at full data width in speed mode 1, between
// the preview's threads; everything it changed is set back.
TEST_F(FakeSnapshotTest, RawCaptureSetsTheCaptureModeAndBack) {
  Start(36);
  param.Snap.uiFiletype = kRaw;
  const SnapshotOutcome outcome = saver->Save(InHome("x.raw"), param);
  EXPECT_EQ(outcome.result, SnapshotOutcome::kWriteFailed) << "the fake writes no file";
  EXPECT_EQ(calls->Log({"GetSpeedMode", "SetSpeedMode", "SetDataWide", "CaptureFile"}),
            (std::vector<std::string>{"GetSpeedMode()", "SetSpeedMode(1)", "SetDataWide(1)",
                                      "CaptureFile(\"" + InHome("x") + "\",4,2)", "SetDataWide(0)",
                                      "SetSpeedMode(2)"}));
  EXPECT_EQ(pipeline->GetRunState(), PreviewPipeline::kRunning);
}

TEST_F(FakeSnapshotTest, NothingCountsAsWrittenUnlessTheFileIsThere) {
  const struct {
    int type;
    unsigned file_type;
    const char* path;
    SnapshotOutcome::Result result;
    const char* call;
  } cases[] = {
      // The library says it saved, but no file appeared.
      {36, kBmp, "a.bmp", SnapshotOutcome::kWriteFailed, "Save"},
      // Type 16 captures its TIFF through the driver.
      {16, kTiff, "b.tiff", SnapshotOutcome::kWriteFailed, "CaptureFile"},
      // Type 29 has no writer at all.
      {29, kBmp, "c.bmp", SnapshotOutcome::kNoWriter, ""},
      // A missing folder is not written into.
      {30, kBmp, "missing/d.bmp", SnapshotOutcome::kFolderNotWritable, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    TearDown();
    Start(c.type);
    param.Snap.uiFiletype = static_cast<std::uint8_t>(c.file_type);
    EXPECT_EQ(saver->Save(InHome(c.path), param).result, c.result);
    EXPECT_EQ(calls->Count("Save") + calls->Count("CaptureFile"), *c.call ? 1 : 0);
    if (*c.call) {
      EXPECT_EQ(calls->Count(c.call), 1);
    }
  }
}

TEST_F(FakeSnapshotTest, StoppedPreviewTakesNoShot) {
  Start(36);
  pipeline->StopPreview();
  param.Snap.uiFiletype = kBmp;
  EXPECT_EQ(saver->Save(InHome("e.bmp"), param).result, SnapshotOutcome::kNotRunning);
  EXPECT_EQ(calls->Count("Save"), 0);
}

}  // namespace
}  // namespace camera_ui
