// Camera id 0 through libQvVCamera.so, as a host drives it, with
// ORVEX_SIMULATE_CAMERA=v4l2 set for this test: the probe finds the webcam on
// the simulated bus, Init opens the device chosen in the resolution list,
// snapshots are byte-exact BMP files of the next frame, frames go to the
// owner window, and every failure shows its text and leaves nothing held
// after UnInit. The library loads the simulator as its plug-in; the test
// reaches the same devices through the simulator's process-wide instance.
#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include <filesystem>
#include <string>
#include <vector>

#include "camera_api/qvvcamera.h"
#include "combo_box_recorder.h"
#include "platform/message_queue.h"
#include "sim/simulated_bus.h"
#include "sim/simulated_v4l2.h"
#include "tests/drivers/scratch_folder.h"
#include "tests/drivers/sim_clock.h"
#include "tests/video_device/report_recorder.h"

namespace {

using testing_support::Eventually;
using testing_support::ReadBytes;
using testing_support::ScratchFolder;

const char kRender[] =
    "Can't build the preview-graph!Maybe another application is using the capture device.";

// A webcam of 318 x 240 pixels in BGR24: its rows need padding in a BMP.
sim::V4l2CameraSpec NarrowCamera() {
  sim::V4l2CameraSpec spec;
  spec.card = "Narrow Camera";
  spec.device_caps = sim::VideoCaptureCaps();
  spec.formats = {{V4L2_PIX_FMT_BGR24, {{318, 240}}}};
  return spec;
}

// The owner window of the preview: keeps the frames posted to it.
class PreviewWindow {
 public:
  PreviewWindow()
      : sink_(std::make_shared<platform::MessageQueueSink>([this](const platform::Message& m) {
          if (m.msg == QVV_WM_VIDEO_FRAME) {
            const auto* frame = reinterpret_cast<const QvVideoFrame*>(m.lParam);
            frames.push_back(*frame);
            bytes.emplace_back(frame->bits, frame->bits + frame->stride * frame->height);
          }
          return LRESULT{0};
        })),
        hwnd(platform::RegisterWindow(sink_)) {}
  ~PreviewWindow() { platform::UnregisterWindow(hwnd); }
  int Pump() { return sink_->DispatchPending(); }

  std::vector<QvVideoFrame> frames;
  std::vector<std::vector<unsigned char>> bytes;

 private:
  std::shared_ptr<platform::MessageQueueSink> sink_;

 public:
  HWND hwnd;
};

class VideoDeviceCamera : public ::testing::Test {
 protected:
  void SetUp() override {
    v4l2_.Attach(sim::DefaultV4l2Cameras(), sim::SimulatedV4l2::Pacing::kByTest);
    sim::SimulatedBus::Instance().Select(sim::CameraModel::kV4l2);
    QvVCamera_SetCamera(0);
  }
  void TearDown() override {
    EXPECT_EQ(QvVCameraUnInit(), 1);
    QvVCamera_SetCamera(-1);
    EXPECT_EQ(v4l2_.OpenDescriptors(), 0);
    EXPECT_EQ(v4l2_.Mappings(), 0);
    sim::SimulatedBus::Instance().Select(sim::CameraModel::kNone);
  }
  // Lets the capture thread finish what it was given: Stop joins it.
  void Settle(int frames) {
    ASSERT_TRUE(v4l2_.WaitForDequeued(frames, 30000));
    ASSERT_EQ(QvVCameraStop(), 1);
  }

  sim::SimulatedV4l2& v4l2_ = sim::SimulatedV4l2::Instance();
  ReportRecorder reports_;
  ScratchFolder folder_;
  PreviewWindow preview_;
};

TEST_F(VideoDeviceCamera, TheProbeReportsIdZeroAndTheListShowsTheDevices) {
  QvVCamera_SetCamera(-1);
  ASSERT_EQ(QvVCamera_ReflashCamera(), 1);
  const CameraIdInfo info = QvVCameraGetCameraID();
  EXPECT_EQ(info.id, 0);
  EXPECT_STREQ(info.name, "Directshow");
  ComboBoxRecorder combo;
  EXPECT_EQ(QvVCamera_Registerpixel(combo.hwnd()), 1);
  EXPECT_EQ(combo.calls(), (std::vector<std::string>{"add Support Camera", "add Orvex Lab Webcam",
                                                     "add Orvex HD Camera"}));
  // The frame exports have nothing to say for id 0.
  int width = 7;
  EXPECT_EQ(QvVCameraGetImageSize(&width, &width), 0);
  EXPECT_EQ(width, 7);
}

TEST_F(VideoDeviceCamera, InitOpensTheDeviceListedAtTheModeOnce) {
  ASSERT_EQ(QvVCameraInit(2, nullptr, preview_.hwnd), 1);  // entry 2: the HD camera
  EXPECT_EQ(QvVCameraInit(2, nullptr, preview_.hwnd), 0);  // built already
  EXPECT_EQ(QvVCameraPlay(), 1);
  EXPECT_TRUE(v4l2_.Streaming(2));
  EXPECT_FALSE(v4l2_.Streaming(0));
  EXPECT_EQ(QvVCameraStop(), 1);
  EXPECT_FALSE(v4l2_.Streaming(2));
  EXPECT_TRUE(reports_.Texts().empty());
}

TEST_F(VideoDeviceCamera, SnapshotsAreByteExactBmpsOfTheNextFrame) {
  v4l2_.Attach({NarrowCamera()}, sim::SimulatedV4l2::Pacing::kByTest);
  ASSERT_EQ(QvVCameraInit(1, nullptr, preview_.hwnd), 1);
  const std::string base = folder_.File("snap");
  EXPECT_EQ(QvVCameraCaptureFile(base.c_str(), 2, 0), 0);  // not streaming
  ASSERT_EQ(QvVCameraPlay(), 1);
  EXPECT_EQ(QvVCameraCaptureFile(base.c_str(), 2, 0), 1);
  EXPECT_FALSE(std::filesystem::exists(base + ".bmp"));  // asked, not yet written
  v4l2_.DeliverFrames(1);
  Settle(1);

  // 318 pixels make rows of 954 bytes, padded to 956; the rows of the frame
  // the device sent, bottom-up.
  const auto sent = sim::EncodeFrame(V4L2_PIX_FMT_BGR24, 1, {318, 240}, 954, false);
  std::string expected(54, '\0');
  const std::uint32_t pixel_bytes = 956 * 240;
  auto put = [&](std::size_t at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
      expected[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  expected[0] = 'B', expected[1] = 'M';
  put(2, pixel_bytes + 54, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, 318, 4);
  put(22, 240, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  for (int y = 239; y >= 0; --y) {
    expected.append(reinterpret_cast<const char*>(sent.data()) + y * 954, 954);
    expected.append(2, '\0');
  }
  EXPECT_EQ(ReadBytes(base + ".bmp"), expected);
  EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"snap.bmp"});
}

TEST_F(VideoDeviceCamera, TwoRequestsBeforeAFrameGiveOneFileUnderTheLaterName) {
  ASSERT_EQ(QvVCameraInit(1, nullptr, preview_.hwnd), 1);
  ASSERT_EQ(QvVCameraPlay(), 1);
  v4l2_.DeliverFrames(1);  // a frame without a request writes nothing
  ASSERT_TRUE(v4l2_.WaitForDequeued(1, 30000));
  EXPECT_EQ(QvVCameraCaptureFile(folder_.File("first").c_str(), 2, 0), 1);
  EXPECT_EQ(QvVCameraCaptureFile(folder_.File("second").c_str(), 2, 0), 1);
  v4l2_.DeliverFrames(2);
  Settle(3);
  EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"second.bmp"});
}

TEST_F(VideoDeviceCamera, FramesGoToTheOwnerWindowOneWaitingAtMost) {
  ASSERT_EQ(QvVCameraInit(1, nullptr, preview_.hwnd), 1);
  ASSERT_EQ(QvVCameraPlay(), 1);
  v4l2_.DeliverFrames(3);
  Settle(3);
  ASSERT_EQ(preview_.Pump(), 1);
  const QvVideoFrame& frame = preview_.frames.at(0);
  EXPECT_EQ(frame.width, 640);
  EXPECT_EQ(frame.height, 480);
  EXPECT_EQ(frame.stride, 1920);
  EXPECT_EQ(sim::FrameNumberOf(preview_.bytes[0].data(), {640, 480}, 1920), 1u);
  // Once handled, the next frame goes out.
  ASSERT_EQ(QvVCameraPlay(), 1);
  v4l2_.DeliverFrames(1);
  Settle(4);
  ASSERT_EQ(preview_.Pump(), 1);
  EXPECT_EQ(sim::FrameNumberOf(preview_.bytes[1].data(), {640, 480}, 1920), 4u);
}

TEST_F(VideoDeviceCamera, ModeZeroBindsNothingSilently) {
  EXPECT_EQ(QvVCameraInit(0, nullptr, preview_.hwnd), 0);
  EXPECT_TRUE(reports_.Texts().empty());
  EXPECT_EQ(v4l2_.OpenDescriptors(), 0);
  EXPECT_EQ(QvVCameraPlay(), 0);
}

// Each failure of the build: its text, Init 0, the flag kept until UnInit,
// which lets go of everything; then the device opens again.
struct Knob {
  const char* name;
  void (*set)(sim::SimulatedV4l2&);
  BYTE mode;
  const char* text;
};

const Knob kKnobs[] = {
    {"no_video_layer", [](sim::SimulatedV4l2& s) { s.SetUnavailable(true); }, 1,
     "Failed to get video interfaces!"},
    {"unconvertible_format", [](sim::SimulatedV4l2& s) { s.AnswerFormat(V4L2_PIX_FMT_NV12); }, 1,
     "Fail to create SampleGrabber, maybe qedit.dll is not registered?"},
    {"no_usable_format",
     [](sim::SimulatedV4l2& s) {
       auto spec = NarrowCamera();
       spec.formats = {{V4L2_PIX_FMT_NV12, {{640, 480}}}};
       s.Attach({spec});
     },
     1, "Fail to set media type!"},
    {"s_fmt_busy", [](sim::SimulatedV4l2& s) { s.FailIoctl(VIDIOC_S_FMT, EBUSY); }, 1,
     "Fail to set media type!"},
    {"rows_too_short", [](sim::SimulatedV4l2& s) { s.AnswerFormat(V4L2_PIX_FMT_YUYV, 100); }, 1,
     "Fail to put sample grabber in graph"},
    // The list opens every node first: the fourth open is the camera's own.
    {"open_busy", [](sim::SimulatedV4l2& s) { s.FailOpen(EBUSY, 1, 3); }, 1, kRender},
    {"reqbufs_busy", [](sim::SimulatedV4l2& s) { s.FailIoctl(VIDIOC_REQBUFS, EBUSY); }, 1, kRender},
    {"mmap_fails", [](sim::SimulatedV4l2& s) { s.FailMmap(ENOMEM, 1, 2); }, 1, kRender},
    {"no_device_there", [](sim::SimulatedV4l2&) {}, 3, kRender},
    {"g_fmt_fails", [](sim::SimulatedV4l2& s) { s.FailIoctl(VIDIOC_G_FMT, EIO); }, 1,
     "Failt to read the connected media type"},
};

class VideoDeviceBuildFailure : public VideoDeviceCamera,
                                public ::testing::WithParamInterface<Knob> {};

TEST_P(VideoDeviceBuildFailure, ShowsItsTextAndReleasesEverythingOnUnInit) {
  GetParam().set(v4l2_);
  EXPECT_EQ(QvVCameraInit(GetParam().mode, nullptr, preview_.hwnd), 0);
  EXPECT_EQ(reports_.Texts(), std::vector<std::string>{GetParam().text});
  // The failed build stays until UnInit: nothing runs, nothing is rebuilt.
  EXPECT_EQ(QvVCameraInit(1, nullptr, preview_.hwnd), 0);
  EXPECT_EQ(QvVCameraPlay(), 0);
  EXPECT_EQ(QvVCameraStop(), 0);
  EXPECT_EQ(QvVCameraCaptureFile(folder_.File("x").c_str(), 2, 0), 0);
  EXPECT_EQ(reports_.Texts().size(), 1u);
  EXPECT_EQ(QvVCameraUnInit(), 1);
  EXPECT_EQ(v4l2_.OpenDescriptors(), 0);
  EXPECT_EQ(v4l2_.Mappings(), 0);
  v4l2_.Attach(sim::DefaultV4l2Cameras(), sim::SimulatedV4l2::Pacing::kByTest);
  EXPECT_EQ(QvVCameraInit(1, nullptr, preview_.hwnd), 1);
}

INSTANTIATE_TEST_SUITE_P(Knobs, VideoDeviceBuildFailure, ::testing::ValuesIn(kKnobs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VideoDeviceCamera, AStreamThatDoesNotStartShowsTheRunText) {
  ASSERT_EQ(QvVCameraInit(1, nullptr, preview_.hwnd), 1);
  v4l2_.FailIoctl(VIDIOC_STREAMON, EBUSY);
  EXPECT_EQ(QvVCameraPlay(), 0);
  EXPECT_EQ(reports_.Texts(), std::vector<std::string>{"Couldn't run the graph!"});
  EXPECT_EQ(QvVCameraCaptureFile(folder_.File("x").c_str(), 2, 0), 0);
  EXPECT_EQ(QvVCameraPlay(), 1);  // the device is free again
}

TEST_F(VideoDeviceCamera, UnInitEndsAPendingRequest) {
  ASSERT_EQ(QvVCameraInit(1, nullptr, preview_.hwnd), 1);
  ASSERT_EQ(QvVCameraPlay(), 1);
  ASSERT_EQ(QvVCameraCaptureFile(folder_.File("late").c_str(), 2, 0), 1);
  ASSERT_EQ(QvVCameraUnInit(), 1);
  ASSERT_EQ(QvVCameraInit(1, nullptr, preview_.hwnd), 1);
  ASSERT_EQ(QvVCameraPlay(), 1);
  v4l2_.DeliverFrames(1);
  Settle(1);
  EXPECT_TRUE(folder_.Entries().empty());
}

}  // namespace
