// Motion-JPEG frames: equal to TurboJPEG's own decode, with or without
// Huffman tables; frames of another size, corrupt frames and data that is no
// JPEG at all are refused, and the decoder goes on with the next frame.
#include "video_device/mjpeg_decoder.h"

#include <gtest/gtest.h>
#include <linux/videodev2.h>
#include <turbojpeg.h>

#include <vector>

#include "sim/v4l2_camera.h"

namespace {

// The reference decode. A pitch of 0 packs the rows tightly, so its rows are width * 3 bytes apart
// whatever stride the decoder under test was given. The checks are EXPECT because ASSERT cannot be
// used in a function that returns a value.
std::vector<std::uint8_t> TurboDecode(const std::vector<std::uint8_t>& jpeg, int width,
                                      int height) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 3);
  tjhandle handle = tjInitDecompress();
  EXPECT_EQ(tjDecompress2(handle, jpeg.data(), jpeg.size(), out.data(), width, 0, height, TJPF_BGR,
                          TJFLAG_BOTTOMUP),
            0);
  tjDestroy(handle);
  return out;
}

TEST(MjpegDecoder, DecodesLikeTurboJpegWithAndWithoutTables) {
  // 318 is no multiple of 8 or 16, so the last JPEG block of each row is only partly inside the
  // picture.
  constexpr int kW = 318, kH = 240;
  const auto jpeg = sim::EncodeFrame(V4L2_PIX_FMT_MJPEG, 77, {kW, kH}, 0, false);
  const auto bare = sim::StripHuffmanTables(jpeg);
  // Shows that stripping really removed something; otherwise the second decode would only repeat
  // the first.
  ASSERT_LT(bare.size(), jpeg.size());
  video_device::MjpegDecoder decoder;
  std::vector<std::uint8_t> out(kW * kH * 3);
  ASSERT_TRUE(decoder.Decode(jpeg, kW, kH, out.data(), kW * 3));
  const auto expected = TurboDecode(jpeg, kW, kH);
  EXPECT_EQ(out, expected);
  EXPECT_EQ(sim::FrameNumberOf(out.data(), {kW, kH}, kW * 3), 77u);
  // Cleared so that the second comparison cannot pass on what the first decode left behind.
  std::fill(out.begin(), out.end(), 0);
  ASSERT_TRUE(decoder.Decode(bare, kW, kH, out.data(), kW * 3));
  EXPECT_EQ(out, expected);
}

TEST(MjpegDecoder, WritesIntoPaddedRows) {
  constexpr int kW = 30, kH = 20;
  // 30 pixels take 90 bytes, so each row ends in two bytes of padding.
  constexpr std::size_t kStride = 92;
  const auto jpeg = sim::EncodeFrame(V4L2_PIX_FMT_MJPEG, 5, {kW, kH}, 0, false);
  std::vector<std::uint8_t> out(kStride * kH, 0xAB);
  video_device::MjpegDecoder decoder;
  ASSERT_TRUE(decoder.Decode(jpeg, kW, kH, out.data(), kStride));
  const auto expected = TurboDecode(jpeg, kW, kH);
  for (int y = 0; y < kH; ++y) {
    EXPECT_TRUE(std::equal(expected.begin() + y * kW * 3, expected.begin() + (y + 1) * kW * 3,
                           out.begin() + y * kStride));
    EXPECT_EQ(out[y * kStride + kW * 3], 0xAB);  // the padding is left alone
  }
}

TEST(MjpegDecoder, RefusesWhatIsNotAFrameOfItsSizeAndGoesOn) {
  constexpr int kW = 64, kH = 48;
  const auto good = sim::EncodeFrame(V4L2_PIX_FMT_MJPEG, 3, {kW, kH}, 0, false);
  std::vector<std::uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
  std::vector<std::uint8_t> garbled = good;
  // The last two bytes, where a JPEG normally has its end marker, stay as they were, so this case
  // differs from the truncated one.
  for (std::size_t i = garbled.size() / 2; i < garbled.size() - 2; i += 7)
    garbled[i] = 0xFF;  // markers in the middle of the scan
  const std::vector<std::uint8_t> not_jpeg(500, 0x42);
  const auto other_size = sim::EncodeFrame(V4L2_PIX_FMT_MJPEG, 3, {kW * 2, kH}, 0, false);

  video_device::MjpegDecoder decoder;
  // Room for the double-width frame as well: 128 * 48 * 3 bytes, although a good frame fills only
  // half of it.
  std::vector<std::uint8_t> out(kW * 2 * kH * 3);
  const std::vector<std::uint8_t>* bad_frames[] = {&truncated, &garbled, &not_jpeg, &other_size};
  for (const std::vector<std::uint8_t>* bad : bad_frames) {
    EXPECT_FALSE(decoder.Decode(*bad, kW, kH, out.data(), kW * 3));
    // The same decoder takes a good frame after each bad one, so an error state carried over from
    // a refused frame would show here.
    ASSERT_TRUE(decoder.Decode(good, kW, kH, out.data(), kW * 3));
    EXPECT_EQ(sim::FrameNumberOf(out.data(), {kW, kH}, kW * 3), 3u);
  }
  // Empty input is refused too.
  EXPECT_FALSE(decoder.Decode({}, kW, kH, out.data(), kW * 3));
}

}  // namespace
