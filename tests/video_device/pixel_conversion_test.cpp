// The conversions into bottom-up blue-green-red: YUYV against the BT.601
// formula, the vector code against the plain code byte for byte, and the
// packed formats with padded rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "video_device/pixel_conversion.h"

namespace {

using video_device::ConvertYuyvToBgr;

// The exact studio-range formula, rounded half up and clamped.
std::uint8_t Exact(double v) {
  return static_cast<std::uint8_t>(std::clamp(std::floor(v + 0.5), 0.0, 255.0));
}
void ReferencePixel(int y, int u, int v, std::uint8_t* bgr) {
  const double luma = 1.164383 * (y - 16);
  bgr[0] = Exact(luma + 2.017232 * (u - 128));
  bgr[1] = Exact(luma - 0.391762 * (u - 128) - 0.812968 * (v - 128));
  bgr[2] = Exact(luma + 1.596027 * (v - 128));
}

TEST(YuyvConversion, StaysWithinOneLevelOfTheFormula) {
  // Every Y, U and V in steps of 3, with the extremes, two pixels per pair.
  std::vector<int> levels;
  for (int v = 0; v < 256; v += 3)
    levels.push_back(v);
  levels.push_back(255);
  std::vector<std::uint8_t> row;
  std::vector<std::array<int, 3>> pixels;
  for (int u : levels) {
    for (int v : levels) {
      for (std::size_t i = 0; i + 1 < levels.size(); i += 2) {
        row.insert(row.end(),
                   {static_cast<std::uint8_t>(levels[i]), static_cast<std::uint8_t>(u),
                    static_cast<std::uint8_t>(levels[i + 1]), static_cast<std::uint8_t>(v)});
        pixels.push_back({levels[i], u, v});
        pixels.push_back({levels[i + 1], u, v});
      }
    }
  }
  const int width = static_cast<int>(pixels.size());
  std::vector<std::uint8_t> out(pixels.size() * 3);
  video_device::YuyvRowToBgr(row.data(), width, out.data());
  int worst = 0;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    std::uint8_t expected[3];
    ReferencePixel(pixels[i][0], pixels[i][1], pixels[i][2], expected);
    for (int c = 0; c < 3; ++c)
      worst = std::max(worst, std::abs(int{out[i * 3 + c]} - int{expected[c]}));
  }
  EXPECT_LE(worst, 1);
}

TEST(YuyvConversion, VectorAndPlainCodeGiveTheSameBytes) {
  // Random rows of every width up to 70: full vector blocks, tails, odd
  // widths whose last pair is incomplete.
  std::mt19937 rng(7);
  for (int width = 0; width <= 70; ++width) {
    std::vector<std::uint8_t> row(static_cast<std::size_t>((width + 1) / 2) * 4);
    for (auto& b : row)
      b = static_cast<std::uint8_t>(rng());
    std::vector<std::uint8_t> plain(static_cast<std::size_t>(width) * 3);
    std::vector<std::uint8_t> vector(plain.size());
    video_device::YuyvRowToBgrScalar(row.data(), width, plain.data());
    video_device::YuyvRowToBgr(row.data(), width, vector.data());
    ASSERT_EQ(plain, vector) << "width " << width;
  }
}

TEST(YuyvConversion, ReadsPaddedRowsAndWritesBottomUp) {
  // 3 x 2 pixels: rows of 8 bytes padded to 12 in, 9 bytes padded to 12 out.
  const std::uint8_t grey = 126;  // Y 126 at neutral chroma
  // The third pixel is the first of an incomplete pair (its second Y is 0).
  std::vector<std::uint8_t> in = {16,   128, 235,  128, grey, 128, 0, 128, 0xEE, 0xEE, 0xEE, 0xEE,
                                  grey, 128, grey, 128, 235,  128, 0, 128, 0xEE, 0xEE, 0xEE, 0xEE};
  std::vector<std::uint8_t> out(24, 0x55);
  ConvertYuyvToBgr(in.data(), 12, 3, 2, out.data(), 12);
  // The first captured row is the last in the output.
  const std::vector<std::uint8_t> expected = {128, 128,  128,  128,  128, 128,  255,  255,
                                              255, 0x55, 0x55, 0x55, 0,   0,    0,    255,
                                              255, 255,  128,  128,  128, 0x55, 0x55, 0x55};
  EXPECT_EQ(out, expected);
}

TEST(PackedConversion, KeepsOrSwapsChannelsAndFlips) {
  // 2 x 2 pixels, input rows padded to 8 bytes.
  const std::vector<std::uint8_t> in = {1, 2, 3, 4,  5,  6,  0, 0,  //
                                        7, 8, 9, 10, 11, 12, 0, 0};
  std::vector<std::uint8_t> out(12);
  video_device::ConvertBgr24ToBgr(in.data(), 8, 2, 2, out.data(), 6);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}));
  video_device::ConvertRgb24ToBgr(in.data(), 8, 2, 2, out.data(), 6);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}));
}

}  // namespace
