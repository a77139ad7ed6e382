// Capture sessions on simulated devices: which format is chosen, that frames
// equal a reference conversion of what the device sent, that bad frames are
// dropped while streaming goes on, and that a device pulled out mid-stream is
// let go without touching it again.
#include <gtest/gtest.h>
#include <linux/videodev2.h>
#include <turbojpeg.h>

#include <cmath>
#include <string>
#include <vector>

#include "frame_collector.h"
#include "sim/simulated_v4l2.h"
#include "video_device/capture_session.h"

namespace {

using sim::V4l2Size;
using video_device::CaptureSession;
using video_device::SessionFailure;

// Frames are delivered in BGR order, so of these formats only the first keeps its bytes as they
// are within a line.
constexpr std::uint32_t kBgr = V4L2_PIX_FMT_BGR24;
constexpr std::uint32_t kRgb = V4L2_PIX_FMT_RGB24;
constexpr std::uint32_t kYuyv = V4L2_PIX_FMT_YUYV;
constexpr std::uint32_t kMjpeg = V4L2_PIX_FMT_MJPEG;

// Builds a camera that offers every given format at one single size, so a test controls the choice
// through the formats alone. Their order is kept as given.
sim::V4l2CameraSpec Camera(std::vector<std::uint32_t> formats, V4l2Size size,
                           std::uint32_t padding = 0, bool without_tables = false) {
  sim::V4l2CameraSpec spec;
  spec.card = "Test camera";
  spec.device_caps = sim::VideoCaptureCaps();
  for (std::uint32_t format : formats)
    spec.formats.push_back({format, {size}});
  // Without this entry the camera would offer no format at all; with it, the session meets a real
  // but unusable one and has to refuse it in Configure.
  if (formats.empty())
    spec.formats.push_back({V4L2_PIX_FMT_NV12, {size}});  // nothing we convert
  spec.line_padding = padding;
  spec.mjpeg_without_tables = without_tables;
  return spec;
}

// What the frame should become, by another road: the packed formats moved
// byte by byte, MJPEG through TurboJPEG's own decoder.
std::vector<std::uint8_t> Reference(std::uint32_t format, const std::vector<std::uint8_t>& sent,
                                    V4l2Size size, std::size_t in_stride) {
  const auto w = static_cast<std::size_t>(size.width);
  // Output lines are packed without padding: 318 pixels take 954 bytes, not rounded up to 956.
  std::vector<std::uint8_t> out(w * 3 * size.height);
  if (format == kMjpeg) {
    tjhandle handle = tjInitDecompress();
    // A pitch of 0 means packed lines, and the bottom-up flag stores the last picture line first,
    // as the loop below does for the other formats.
    EXPECT_EQ(tjDecompress2(handle, sent.data(), sent.size(), out.data(), size.width, 0,
                            size.height, TJPF_BGR, TJFLAG_BOTTOMUP),
              0);
    tjDestroy(handle);
    return out;
  }
  for (int y = 0; y < size.height; ++y) {
    // Input lines start in_stride bytes apart, which may be more than the pixels need; the padding
    // at the end is skipped this way.
    const std::uint8_t* from = sent.data() + y * in_stride;
    std::uint8_t* to = out.data() + (size.height - 1 - y) * w * 3;
    for (std::size_t x = 0; x < w; ++x, to += 3) {
      if (format == kBgr) {
        to[0] = from[x * 3], to[1] = from[x * 3 + 1], to[2] = from[x * 3 + 2];
      } else if (format == kRgb) {
        to[0] = from[x * 3 + 2], to[1] = from[x * 3 + 1], to[2] = from[x * 3];
      } else {  // YUYV, by the formula
        // Two neighbouring pixels share four bytes: luma, U, luma, V. For x = 5 the group starts
        // at byte 8, its luma is byte 10, and U and V are bytes 9 and 11.
        const std::uint8_t* pair = from + x / 2 * 4;
        // Luma 16 becomes 0 and luma 235 becomes 255; with U and V at 128 the three colours are
        // equal, a grey.
        const double luma = 1.164383 * (pair[x % 2 == 0 ? 0 : 2] - 16);
        const int u = pair[1] - 128, v = pair[3] - 128;
        // Rounds to the nearest level and limits it before the cast, because converting a double
        // outside the range of the byte is undefined. Luma 235 with U 240 gives about 481 for
        // blue, which becomes 255.
        auto level = [](double d) {
          return static_cast<std::uint8_t>(std::clamp(std::floor(d + 0.5), 0.0, 255.0));
        };
        to[0] = level(luma + 2.017232 * u);
        to[1] = level(luma - 0.391762 * u - 0.812968 * v);
        to[2] = level(luma + 1.596027 * v);
      }
    }
  }
  return out;
}

// Returns the largest difference of two bytes at the same place. Frames of different length give
// 256, more than two bytes can differ, so no tolerance accepts them; the loop stays within the
// shorter one.
int MaxDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  int worst = 0;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    worst = std::max(worst, std::abs(int{a[i]} - int{b[i]}));
  return a.size() == b.size() ? worst : 256;
}

// One camera and the format the session should pick from it. The offered formats stand in the
// order in which the device lists them.
struct FormatCase {
  const char* name;
  std::vector<std::uint32_t> offered;
  V4l2Size size;
  std::uint32_t padding;
  bool without_tables;
  std::uint32_t chosen;  // 0: none usable
};

class FormatChoice : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatChoice, ChoosesAndConvertsLikeTheReference) {
  const FormatCase& c = GetParam();
  sim::SimulatedV4l2 v4l2({Camera(c.offered, c.size, c.padding, c.without_tables)});
  CaptureSession session(v4l2, 1);
  ASSERT_EQ(session.Open("/dev/video0"), SessionFailure::kNone);
  const SessionFailure failure = session.Configure();
  if (c.chosen == 0) {
    EXPECT_EQ(failure, SessionFailure::kFormat);
    return;
  }
  ASSERT_EQ(failure, SessionFailure::kNone);
  EXPECT_EQ(session.Format().pixel_format, c.chosen);
  EXPECT_EQ(session.Layout().width, c.size.width);
  EXPECT_EQ(session.Layout().height, c.size.height);
  // The stride is the one the session settled with the device, so that encoding and reference
  // below read lines exactly as they were sent.
  const std::uint32_t in_stride = session.Format().bytes_per_line;
  // Makes sure that the padding took effect; otherwise the padded cases would pass on packed lines
  // and prove nothing. 318 pixels need 636 bytes in YUYV and 954 in BGR or RGB. MJPEG is
  // compressed and has no lines to pad.
  if (c.padding != 0 && c.chosen != kMjpeg) {
    EXPECT_GT(in_stride, static_cast<std::uint32_t>(c.chosen == kYuyv ? 2 : 3) * c.size.width);
  }

  FrameCollector frames(session.Layout());
  ASSERT_EQ(session.Start(frames), SessionFailure::kNone);
  v4l2.DeliverFrames(1);
  ASSERT_TRUE(frames.WaitForFrames(1));
  // frames is declared after session and would be destroyed first, so the session is closed while
  // its receiver still exists. The collected frames stay readable.
  session.Close();

  // The frame is encoded a second time from the same number, size and stride, which gives the
  // bytes the device sent.
  const auto sent = sim::EncodeFrame(c.chosen, 1, c.size, in_stride, c.without_tables);
  const auto frame = frames.Frame(0);
  const auto expected = Reference(c.chosen, sent, c.size, in_stride);
  // The formula rounds exactly; ours works in fixed point.
  EXPECT_LE(MaxDifference(frame, expected), c.chosen == kYuyv ? 1 : 0);
  // The frame number is part of the picture, so reading it back from the converted frame shows
  // that it survived the conversion.
  EXPECT_EQ(sim::FrameNumberOf(frame.data(), c.size, c.size.width * 3u), 1u);
  if (c.without_tables) {
    // The standard tables stand in for the missing ones: the same picture.
    const auto with_tables = sim::EncodeFrame(kMjpeg, 1, c.size, 0, false);
    EXPECT_EQ(frame, Reference(kMjpeg, with_tables, c.size, 0));
  }
  EXPECT_EQ(v4l2.OpenDescriptors(), 0);
  EXPECT_EQ(v4l2.Mappings(), 0);
}

// The order of the offers varies on purpose: YUYV wins over MJPEG and BGR over RGB even when
// listed second. A width of 318 is no multiple of 4, 8 or 16, which exercises line lengths and
// partly filled JPEG blocks.
const FormatCase kFormatCases[] = {
    {"bgr_vga", {kBgr}, {640, 480}, 0, false, kBgr},
    {"rgb_vga", {kRgb}, {640, 480}, 0, false, kRgb},
    {"yuyv_mjpeg_vga", {kMjpeg, kYuyv}, {640, 480}, 0, false, kYuyv},
    {"mjpeg_vga", {kMjpeg}, {640, 480}, 0, false, kMjpeg},
    {"none_vga", {}, {640, 480}, 0, false, 0},
    {"bgr_padded", {kBgr}, {318, 240}, 10, false, kBgr},
    {"rgb_padded", {kRgb}, {318, 240}, 10, false, kRgb},
    {"yuyv_mjpeg_padded", {kYuyv, kMjpeg}, {318, 240}, 12, false, kYuyv},
    {"mjpeg_odd", {kMjpeg}, {318, 240}, 0, false, kMjpeg},
    {"none_odd", {}, {318, 240}, 0, false, 0},
    {"bgr_full_hd", {kRgb, kBgr}, {1920, 1080}, 0, false, kBgr},
    {"rgb_full_hd", {kRgb}, {1920, 1080}, 0, false, kRgb},
    {"yuyv_mjpeg_full_hd", {kYuyv, kMjpeg}, {1920, 1080}, 0, false, kYuyv},
    {"mjpeg_full_hd", {kMjpeg}, {1920, 1080}, 0, false, kMjpeg},
    {"mjpeg_without_tables", {kMjpeg}, {1920, 1080}, 0, true, kMjpeg},
    {"mjpeg_without_tables_odd", {kMjpeg}, {318, 240}, 0, true, kMjpeg},
    {"none_full_hd", {}, {1920, 1080}, 0, false, 0},
};

// GoogleTest builds the test names from these, so each must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, FormatChoice, ::testing::ValuesIn(kFormatCases),
                         [](const auto& info) { return std::string(info.param.name); });

class StreamingSession : public ::testing::Test {
 protected:
  void Start(std::vector<std::uint32_t> formats) {
    // Attaching starts the frame numbers at 1 again, which the loop over two formats relies on.
    // The session must be closed before Start is called a second time.
    v4l2_.Attach({Camera(std::move(formats), {320, 240})});
    ASSERT_EQ(session_.Open("/dev/video0"), SessionFailure::kNone);
    ASSERT_EQ(session_.Configure(), SessionFailure::kNone);
    // The collector needs the layout, which is known only after Configure. A new one for each
    // start also begins with no frames.
    frames_ = std::make_unique<FrameCollector>(session_.Layout());
    ASSERT_EQ(session_.Start(*frames_), SessionFailure::kNone);
  }
  // i counts the frames that arrived, from 0, while the result is the number the device gave, from
  // 1. They drift apart when frames are dropped.
  std::uint32_t NumberOf(std::size_t i) {
    return sim::FrameNumberOf(frames_->Frame(i).data(), {320, 240}, 320 * 3);
  }

  sim::SimulatedV4l2 v4l2_;
  CaptureSession session_{v4l2_, 1};
  // Declared last and so destroyed before session_; the tests therefore close the session
  // themselves at their end.
  std::unique_ptr<FrameCollector> frames_;
};

TEST_F(StreamingSession, DropsBadFramesAndStreamsOn) {
  for (auto formats : {std::vector<std::uint32_t>{kYuyv}, std::vector<std::uint32_t>{kMjpeg}}) {
    SCOPED_TRACE(formats.front() == kYuyv ? "YUYV" : "MJPEG");
    Start(formats);
    v4l2_.NextFrameBytesUsedZero();
    v4l2_.DeliverFrames(1);  // 1: no bytes
    // Waits until the session has taken the bad frame before the next fault is prepared, so each
    // fault meets its own frame. The count covers all frames since the start.
    ASSERT_TRUE(v4l2_.WaitForDequeued(1, 30000));
    v4l2_.NextFrameBytesUsedPastBuffer();
    v4l2_.DeliverFrames(1);  // 2: more bytes than its buffer
    ASSERT_TRUE(v4l2_.WaitForDequeued(2, 30000));
    v4l2_.CorruptNextFrame();
    v4l2_.DeliverFrames(1);  // 3: short, or broken JPEG data
    ASSERT_TRUE(v4l2_.WaitForDequeued(3, 30000));
    v4l2_.DeliverFrames(1);  // 4: sound
    ASSERT_TRUE(frames_->WaitForFrames(1));
    EXPECT_EQ(NumberOf(0), 4u);
    // Four frames were sent and the last one has arrived, so a count of one means that the first
    // three were dropped and not merely late.
    EXPECT_EQ(frames_->Count(), 1u);
    session_.Close();
  }
}

TEST_F(StreamingSession, StopsAndStartsAgain) {
  Start({kYuyv});
  v4l2_.DeliverFrames(1);
  ASSERT_TRUE(frames_->WaitForFrames(1));
  session_.Stop();
  EXPECT_FALSE(session_.IsStreaming());
  EXPECT_FALSE(v4l2_.Streaming(0));
  // Stop keeps the device open and configured, so Start follows directly. Collector and device
  // both go on counting: the next frame has index 1 and number 2.
  ASSERT_EQ(session_.Start(*frames_), SessionFailure::kNone);
  v4l2_.DeliverFrames(1);
  ASSERT_TRUE(frames_->WaitForFrames(2));
  EXPECT_EQ(NumberOf(1), 2u);
  session_.Close();
  EXPECT_EQ(v4l2_.OpenDescriptors(), 0);
  EXPECT_EQ(v4l2_.Mappings(), 0);
}

TEST_F(StreamingSession, AnUnpluggedDeviceIsLetGoWithoutTouchingIt) {
  Start({kYuyv});
  v4l2_.DeliverFrames(1);
  ASSERT_TRUE(frames_->WaitForFrames(1));
  v4l2_.Unplug(0);
  ASSERT_TRUE(frames_->WaitForLoss());
  EXPECT_TRUE(session_.IsLost());
  // Read only after the loss was reported, since noticing it may itself take a call on the dead
  // descriptor. From here on the count must stand still.
  const int calls_seen = v4l2_.CallsOnDeadDescriptors();
  // Stopping, asking and configuring again reach nothing.
  session_.Stop();
  EXPECT_TRUE(session_.UsableFormats().empty());
  EXPECT_NE(session_.Configure(), SessionFailure::kNone);
  EXPECT_EQ(session_.Start(*frames_), SessionFailure::kStreamOn);
  EXPECT_EQ(v4l2_.CallsOnDeadDescriptors(), calls_seen);
  // Closing still releases the descriptor and every mapping.
  session_.Close();
  EXPECT_EQ(v4l2_.OpenDescriptors(), 0);
  EXPECT_EQ(v4l2_.Mappings(), 0);
}

TEST(CaptureSessionSetUp, AFailedMappingLeavesNothingBehind) {
  sim::SimulatedV4l2 v4l2({Camera({kYuyv}, {320, 240})});
  CaptureSession session(v4l2, 1);
  ASSERT_EQ(session.Open("/dev/video0"), SessionFailure::kNone);
  // Two buffers are mapped, the third cannot be.
  v4l2.FailMmap(ENOMEM, 1, 2);
  // The two mappings already made have to be undone by Configure itself, as the next check runs
  // before any Close.
  EXPECT_EQ(session.Configure(), SessionFailure::kDevice);
  EXPECT_EQ(v4l2.Mappings(), 0);
  // The device's buffers were given back too: a new try succeeds.
  EXPECT_EQ(session.Configure(), SessionFailure::kNone);
  // A complete set is four mappings, so the failure above came in the middle of the set.
  EXPECT_EQ(v4l2.Mappings(), 4);
  session.Close();
  EXPECT_EQ(v4l2.Mappings(), 0);
  EXPECT_EQ(v4l2.OpenDescriptors(), 0);
}

}  // namespace
