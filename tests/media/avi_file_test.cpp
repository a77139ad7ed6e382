// CAviFile and AviFrameFile against the FFmpeg libraries: every compressor
// present writes a file that FFmpeg reads back frame for frame, at the rate
// the frames were written at (on the driven clock), with the pictures
// written; the failures a recording meets (no folder, a full disk, a close
// during a write) keep what was stored.
#include "media/avi_file.h"
#include "media/avi_frame_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/message_queue.h"
#include "tests/camera_ui/test_clock.h"
#include "tests/media/avi_probe.h"

namespace media {
namespace {

namespace fs = std::filesystem;
using media::test::AviProbe;
using media::test::ProbeAvi;
using media::test::Psnr;
using media::test::TopDown;

constexpr UINT kAviClosed = 0xB00;
// Lossy compressors keep the test pictures at least this close (they give
// about 40 dB).
constexpr double kLossyPsnr = 36.0;

// A bottom-up BGR24 test picture that changes from frame to frame: smooth
// ramps with a moving bar, which every compressor keeps recognisable.
std::vector<std::uint8_t> Picture(int width, int height, int n) {
  std::vector<std::uint8_t> frame(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &frame[(static_cast<std::size_t>(y) * width + x) * 3];
      const bool bar = ((x + 8 * n) / 16) % 8 == 0;
      p[0] = static_cast<std::uint8_t>(x * 255 / width);
      p[1] = static_cast<std::uint8_t>(y * 255 / height);
      p[2] = bar ? 220 : static_cast<std::uint8_t>(40 + (x + y) / 8 % 64);
    }
  }
  return frame;
}

std::string Name(FourCC code) {
  std::string name = FourCCText(code);
  return name == "DIB " ? "DIB" : name;
}

std::vector<FourCC> CodesPresent() {
  std::vector<FourCC> codes{kUncompressedFourCC};
  for (const VideoCompressor* entry : PresentCompressors())
    codes.push_back(entry->code);
  return codes;
}

void ExpectAlike(FourCC code, std::span<const std::uint8_t> got,
                 std::span<const std::uint8_t> want) {
  ASSERT_EQ(got.size(), want.size());
  if (FindCompressor(code)->lossless)
    EXPECT_TRUE(std::equal(got.begin(), got.end(), want.begin())) << Name(code);
  else
    EXPECT_GE(Psnr(got, want), kLossyPsnr) << Name(code);
}

class AviCompressorTest : public ::testing::TestWithParam<FourCC> {
 protected:
  std::string Path(const char* name) const {
    return (fs::current_path() / (Name(GetParam()) + "_" + name + ".avi")).string();
  }

  camera_ui::test::TestClock clock{false};
  platform::ScopedClock scoped{clock};
};

TEST_P(AviCompressorTest, FramesReadBackAtTheRateWritten) {
  constexpr int kWidth = 320, kHeight = 240, kFrames = 8;
  const FourCC code = GetParam();
  const std::string path = Path("round_trip");
  std::vector<std::vector<std::uint8_t>> frames;
  {
    CAviFile avi;
    // 12.5 frames a second, as the preview measured it and as they come.
    ASSERT_EQ(avi.SetRate(12500000), 1);
    ASSERT_EQ(avi.SetCompressor(code), code);
    ASSERT_EQ(avi.Open(path, kWidth, kHeight), 1) << avi.LastError();
    for (int n = 0; n < kFrames; ++n) {
      frames.push_back(Picture(kWidth, kHeight, n));
      clock.AdvanceMs(80);
      ASSERT_EQ(avi.WriteFrame(frames.back()), 1) << avi.LastError();
    }
    EXPECT_EQ(avi.GetFrameCount(), kFrames);
    EXPECT_EQ(avi.Close(), 1);
    EXPECT_EQ(avi.LastError(), "");
  }

  const AviProbe probe = ProbeAvi(path);
  ASSERT_TRUE(probe.opened);
  EXPECT_EQ(probe.frames_decoded, kFrames);
  EXPECT_EQ(probe.rate.num * 2, probe.rate.den * 25) << probe.rate.num << "/" << probe.rate.den;
  EXPECT_EQ(probe.width, kWidth);
  EXPECT_EQ(probe.height, kHeight);
  EXPECT_EQ(probe.tag, code == kUncompressedFourCC ? 0u : code);
  ExpectAlike(code, probe.first_top_down, TopDown(frames[0], kWidth, kHeight, kWidth, kHeight));

  // Our own reading decodes any frame, also going back to an earlier one;
  // each is the picture written for it, none overwritten by a later one
  // while the encoder still worked on it.
  AviFrameFile reader;
  ASSERT_EQ(reader.OpenRead(path), 1);
  for (int n = kFrames - 1; n >= 0; --n) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(reader.ReadFrame(n));
    ExpectAlike(code, reader.FrameBuffer(), frames[n]);
  }

  const std::string bmp = reader.SaveFrameAsBmp();
  EXPECT_EQ(bmp, path + ".bmp");
  std::ifstream in(bmp, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  ASSERT_EQ(bytes.size(), 54u + kWidth * kHeight * 3);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_TRUE(std::equal(reader.FrameBuffer().begin(), reader.FrameBuffer().end(),
                         reinterpret_cast<const std::uint8_t*>(bytes.data() + 54)));
  EXPECT_FALSE(reader.ReadFrame(kFrames));
}

// An odd picture size: the RGB compressors store it as it is, those that
// keep colour at half resolution get it cut by one; either way what is stored
// is the picture's top-left part.
TEST_P(AviCompressorTest, OddSizeIsStoredOrCutByOne) {
  constexpr int kWidth = 321, kHeight = 241;
  const FourCC code = GetParam();
  const std::string path = Path("odd");
  const std::vector<std::uint8_t> frame = Picture(kWidth, kHeight, 0);
  CAviFile avi;
  avi.SetCompressor(code);
  ASSERT_EQ(avi.Open(path, kWidth, kHeight), 1) << avi.LastError();
  const bool rgb = FindCompressor(code)->lossless;
  const int width = avi.Width();
  const int height = avi.Height();
  EXPECT_EQ(width, rgb ? kWidth : kWidth - 1);
  EXPECT_EQ(height, rgb ? kHeight : kHeight - 1);
  for (int n = 0; n < 3; ++n)
    ASSERT_EQ(avi.WriteFrame(frame), 1) << avi.LastError();
  avi.Close();

  const AviProbe probe = ProbeAvi(path);
  EXPECT_EQ(probe.frames_decoded, 3);
  ASSERT_EQ(probe.width, width);
  ASSERT_EQ(probe.height, height);
  ExpectAlike(code, probe.first_top_down, TopDown(frame, kWidth, kHeight, width, height));
}

// Rates from a frame in 11 days (a recording started before the preview
// measured any) through a long exposure's fifth of a frame a second to video
// speed, told to the file at the start and then the rate the frames come at:
// every frame is stored and plays, at the rate they came at. Told a rate
// twice the real one, the file still plays at the real one.
TEST_P(AviCompressorTest, PlaysAtEveryRateTheFramesComeAt) {
  const FourCC code = GetParam();
  struct Case {
    int told;                   // frames per 1000000 s, at the start
    std::uint64_t interval_us;  // between the frames
    int fps_num, fps_den;       // as FFmpeg reads the file
  };
  const Case cases[] = {
      {1, 1'000'000'000'000, 1, 1000000},
      {200000, 5'000'000, 1, 5},
      {29970000, 33'367, 1000000, 33367},
      {25000000, 80'000, 25, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.told);
    const std::string path = Path(("rate_" + std::to_string(c.told)).c_str());
    CAviFile avi;
    avi.SetRate(c.told);
    avi.SetCompressor(code);
    ASSERT_EQ(avi.Open(path, 64, 48), 1) << avi.LastError();
    for (int n = 0; n < 3; ++n) {
      clock.AdvanceUs(c.interval_us);
      ASSERT_EQ(avi.WriteFrame(Picture(64, 48, n)), 1) << avi.LastError();
    }
    EXPECT_EQ(avi.Close(), 1) << avi.LastError();
    const AviProbe probe = ProbeAvi(path);
    EXPECT_EQ(probe.frames_decoded, 3);
    EXPECT_EQ(probe.rate.num, c.fps_num);
    EXPECT_EQ(probe.rate.den, c.fps_den);
    // FFmpeg's base rate is the container's, whatever the encoder was told
    // (taken for the standard rate it is next to, 30000/1001 for 29.97).
    EXPECT_NEAR(av_q2d(probe.base_rate), av_q2d(probe.rate), av_q2d(probe.rate) * 1e-4)
        << probe.base_rate.num << "/" << probe.base_rate.den;
  }
}

INSTANTIATE_TEST_SUITE_P(Present, AviCompressorTest, ::testing::ValuesIn(CodesPresent()),
                         [](const auto& info) { return Name(info.param); });

TEST(AviCompressorsTest, CodesWithoutEncoderRecordUncompressed) {
  // The three FFmpeg cannot write; Xvid, Huffyuv and MPEG-4 V2 it can.
  for (const char* absent : {"WMV3", "MPG4", "ACDV"}) {
    const FourCC code = MakeFourCC(absent[0], absent[1], absent[2], absent[3]);
    EXPECT_FALSE(CompressorPresent(code)) << absent;
    const CompressorChoice choice = ChooseCompressor(code);
    EXPECT_EQ(choice.code, kUncompressedFourCC);
    EXPECT_TRUE(choice.replaced);
    CAviFile avi;
    EXPECT_EQ(avi.SetCompressor(code), kUncompressedFourCC);
  }
  for (const char* present : {"XVID", "HFYU", "MP42"}) {
    const FourCC code = MakeFourCC(present[0], present[1], present[2], present[3]);
    EXPECT_TRUE(CompressorPresent(code)) << present;
    EXPECT_EQ(ChooseCompressor(code).code, code);
  }
  // Codes outside the table also record uncompressed; nothing chosen is no
  // replacement.
  EXPECT_TRUE(ChooseCompressor(MakeFourCC('x', 'v', 'i', 'd')).replaced);
  EXPECT_FALSE(ChooseCompressor(0).replaced);
  EXPECT_FALSE(ChooseCompressor(kUncompressedFourCC).replaced);
  EXPECT_EQ(PresentCompressors().size(), 3u);
}

TEST(AviFileTest, OpenFailsWithoutAFolderAndLeavesNothing) {
  CAviFile avi;
  const std::string path = (fs::current_path() / "missing" / "clip.avi").string();
  EXPECT_EQ(avi.Open(path, 64, 48), 0);
  EXPECT_NE(avi.LastError(), "");
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(avi.WriteFrame(Picture(64, 48, 0)), 0);
  EXPECT_EQ(avi.Open("", 64, 48), 0);
  EXPECT_EQ(avi.Open((fs::current_path() / "empty.avi").string(), 0, 48), 0);
  EXPECT_EQ(avi.SetRate(0), 0);
}

TEST(AviFileTest, FullDiskEndsWritingAndKeepsTheFramesStored) {
  const std::string path = (fs::current_path() / "full.avi").string();
  std::atomic<std::uint64_t> free_bytes{std::uint64_t{1} << 40};
  CAviFile avi;
  avi.SetFreeSpaceProbe([&](const std::string&) { return free_bytes.load(); });
  ASSERT_EQ(avi.Open(path, 64, 48), 1);
  for (int n = 0; n < 3; ++n)
    ASSERT_EQ(avi.WriteFrame(Picture(64, 48, n)), 1);
  free_bytes = 64 * 48 * 3;  // less than a frame and the room the index needs
  EXPECT_EQ(avi.WriteFrame(Picture(64, 48, 3)), 0);
  EXPECT_EQ(avi.LastError(), "the disk is full");
  EXPECT_FALSE(avi.IsOpen());
  free_bytes = std::uint64_t{1} << 40;
  EXPECT_EQ(avi.WriteFrame(Picture(64, 48, 4)), 0);
  EXPECT_EQ(avi.GetFrameCount(), 3);
  avi.Close();
  EXPECT_EQ(ProbeAvi(path).frames_decoded, 3);
}

TEST(AviFileTest, ReadingRefusesWhatIsNotAVideo) {
  const std::string path = (fs::current_path() / "not_a_video.avi").string();
  std::ofstream(path) << "RIFF, but not really";
  AviFrameFile avi;
  EXPECT_EQ(avi.OpenRead(path), 0);
  EXPECT_FALSE(avi.ReadFrame(0));
  EXPECT_EQ(avi.SaveFrameAsBmp(), "");
  EXPECT_FALSE(fs::exists(path + ".bmp"));
  EXPECT_EQ(avi.OpenRead((fs::current_path() / "nothing_here.avi").string()), 0);
}

// The display thread is inside a write when the UI thread stops the
// recording: the close message comes only after that write, a later write is
// refused at once, and the file holds every frame stored.
TEST(AviFileTest, CloseAsyncWaitsForTheWriteInProgress) {
  const std::string path = (fs::current_path() / "async.avi").string();
  std::mutex mutex;
  std::condition_variable changed;
  bool in_write = false;
  bool release = false;
  int probes = 0;
  CAviFile avi;
  avi.SetFreeSpaceProbe([&](const std::string&) -> std::optional<std::uint64_t> {
    std::unique_lock lock(mutex);
    if (++probes == 3) {  // the third frame blocks inside its write
      in_write = true;
      changed.notify_all();
      changed.wait(lock, [&] { return release; });
    }
    return std::nullopt;
  });
  ASSERT_EQ(avi.Open(path, 64, 48), 1);

  int closed_messages = 0;
  auto sink = std::make_shared<platform::MessageQueueSink>([&](const platform::Message& m) {
    if (m.msg == kAviClosed) {
      ++closed_messages;
      avi.Close();
    }
    return LRESULT{0};
  });
  const HWND window = platform::RegisterWindow(sink);

  std::atomic<int> written{0};
  std::thread display([&] {
    for (int n = 0; n < 3; ++n)
      written += avi.WriteFrame(Picture(64, 48, n));
  });
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return in_write; });
  }
  avi.CloseAsync(window);
  EXPECT_EQ(avi.WriteFrame(Picture(64, 48, 9)), 0);
  EXPECT_EQ(sink->DispatchPending(), 0);  // the close thread still waits for the lock
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  changed.notify_all();
  display.join();
  while (closed_messages == 0)
    sink->WaitAndDispatch(1000);
  EXPECT_EQ(written.load(), 3);
  EXPECT_EQ(ProbeAvi(path).frames_decoded, 3);
  platform::UnregisterWindow(window);
}

}  // namespace
}  // namespace media
