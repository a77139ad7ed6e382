#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "drivers/mono_ccd/image_pipeline16.h"
#include "drivers/mono_ccd/reduce48.h"

namespace {

using drivers::CImagePipeline16;
using drivers::Reduce48To24;
using Pixel = std::array<std::uint16_t, 3>;  // blue, green, red

// A pipeline prepared the way the CCD device prepares it.
void Prepare(CImagePipeline16& p, int pattern, int w, int h) {
  p.SetPattern(pattern);
  p.SetSize(w, h);
  p.SetOutputSize(w, h);
}

Pixel At(const std::vector<std::uint16_t>& frame, int w, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 3;
  return {frame[i], frame[i + 1], frame[i + 2]};
}

// Gamma byte 100 as the device sends it: (100 + 48) / 128.
constexpr float kGamma100 = 1.15625f;

TEST(ImagePipeline16Tables, BaseTableAtGammaByte100) {
  CImagePipeline16 p;
  p.SetContrast(1.0f);
  p.SetGamma(kGamma100);
  const auto green = p.CopyTable(1);
  EXPECT_EQ(green[0], 0);
  EXPECT_EQ(green[65535], 65535);
  // 0.5000076 ^ 1.15625 x 65535 = 29404.58, truncated.
  EXPECT_EQ(green[32768], 29404);
  // Neutral gains and saturation: all three tables are the base table.
  EXPECT_EQ(p.CopyTable(0), green);
  EXPECT_EQ(p.CopyTable(2), green);
}

TEST(ImagePipeline16Tables, ContrastClampsAndTruncates) {
  // Gamma 1, contrast 2: base[x] = 2x - 32767.5, truncated and clamped.
  CImagePipeline16 p;
  p.SetContrast(2.0f);
  const auto t = p.CopyTable(1);
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[16384], 0);
  EXPECT_EQ(t[16385], 2);
  EXPECT_EQ(t[49151], 65534);
  EXPECT_EQ(t[49152], 65535);
}

TEST(ImagePipeline16Tables, SettersClamp) {
  CImagePipeline16 p;
  p.SetGamma(5.0f);
  EXPECT_FLOAT_EQ(p.GetGamma(), 2.0f);
  p.SetGamma(-1.0f);
  EXPECT_FLOAT_EQ(p.GetGamma(), 0.0f);
  p.SetContrast(10.0f);
  EXPECT_FLOAT_EQ(p.GetContrast(), 3.55f);
  p.SetContrast(-2.0f);
  EXPECT_FLOAT_EQ(p.GetContrast(), 0.0f);
  // Contrast 0 maps every sample to mid grey.
  const auto t = p.CopyTable(1);
  EXPECT_EQ(t[0], 32767);
  EXPECT_EQ(t[65535], 32767);
}

TEST(ImagePipeline16Demosaic, MonochromeCopiesEachSampleIntoThreeChannels) {
  CImagePipeline16 p;
  Prepare(p, CImagePipeline16::kMonochromePattern, 3, 2);
  // Rows 4 samples apart: the last sample of each row is not part of the image.
  const std::vector<std::uint16_t> samples{1, 2, 3, 999, 40000, 65535, 0, 999};
  std::vector<std::uint16_t> out(18, 7);
  ASSERT_EQ(p.Demosaic(samples, out, 4, 9), 1);
  EXPECT_EQ(At(out, 3, 0, 0), (Pixel{1, 1, 1}));
  EXPECT_EQ(At(out, 3, 2, 0), (Pixel{3, 3, 3}));
  EXPECT_EQ(At(out, 3, 0, 1), (Pixel{40000, 40000, 40000}));
  EXPECT_EQ(At(out, 3, 1, 1), (Pixel{65535, 65535, 65535}));
  EXPECT_EQ(At(out, 3, 2, 1), (Pixel{0, 0, 0}));
}

TEST(ImagePipeline16Demosaic, RefusesWithoutWorkBufferOrWithShortBuffers) {
  CImagePipeline16 p;
  p.SetPattern(CImagePipeline16::kMonochromePattern);
  std::vector<std::uint16_t> samples(6), out(18);
  EXPECT_EQ(p.Demosaic(samples, out, 3, 9), 0);  // no SetSize yet: no work buffer
  Prepare(p, CImagePipeline16::kMonochromePattern, 3, 2);
  EXPECT_EQ(p.Demosaic(std::span(samples).first(5), out, 3, 9), 0);
  EXPECT_EQ(p.Demosaic(samples, std::span(out).first(17), 3, 9), 0);
  EXPECT_EQ(p.Demosaic(samples, out, 3, 9), 1);
}

// Bayer data, 4 x 3, as the sensor lays it out for pattern code 4 (R G / G B):
//   R100  G20   R300  G30
//   G40   B1000 G60   B2000
//   R500  G80   R700  G90
TEST(ImagePipeline16Demosaic, BayerPatternsGolden) {
  const std::vector<std::uint16_t> samples{100, 20, 300, 30, 40, 1000, 60, 2000, 500, 80, 700, 90};
  struct Case {
    int pattern, x, y;
    Pixel expected;
  };
  const Case cases[] = {
      // Red corner: green from the two direct neighbours that exist, blue diagonal.
      {4, 0, 0, {1000, 30, 100}},
      // Green site in a red row: red left/right, blue from the one pixel below.
      {4, 1, 0, {1000, 20, 200}},
      // Red site on the top edge: three greens, 110 / 3 truncates to 36.
      {4, 2, 0, {1500, 36, 300}},
      // Blue site inside: four greens and four red diagonals.
      {4, 1, 1, {1000, 50, 400}},
      // Green site in a blue row: red above/below, blue left/right (one exists).
      {4, 0, 1, {1000, 40, 300}},
      // Code 5 is code 4 with red and blue exchanged at the end.
      {5, 2, 0, {300, 36, 1500}},
      {5, 1, 1, {400, 50, 1000}},
      // Code 2 (G B / R G): the corner is green, blue beside it, red below it.
      {2, 0, 0, {20, 100, 40}},
      // Code 6 is code 2 exchanged.
      {6, 0, 0, {40, 100, 20}},
      // Code 1 (G R / B G) and code 3 (B G / G R) are laid out directly.
      {1, 0, 0, {40, 100, 20}},
      {3, 2, 0, {300, 36, 1500}},
  };
  for (const Case& c : cases) {
    CImagePipeline16 p;
    Prepare(p, c.pattern, 4, 3);
    std::vector<std::uint16_t> out(36);
    ASSERT_EQ(p.Demosaic(samples, out, 4, 12), 1);
    EXPECT_EQ(At(out, 4, c.x, c.y), c.expected)
        << "pattern " << c.pattern << " at " << c.x << "," << c.y;
  }
}

// A 3 x 2 frame whose pixels are numbered 0..5 row by row (each pixel's three
// samples are n, n + 100, n + 200, so a pixel moves as a whole).
std::vector<std::uint16_t> NumberedFrame() {
  std::vector<std::uint16_t> f;
  for (std::uint16_t n = 0; n < 6; ++n) {
    f.insert(f.end(),
             {n, static_cast<std::uint16_t>(n + 100), static_cast<std::uint16_t>(n + 200)});
  }
  return f;
}

TEST(ImagePipeline16Output, TurnAndMirrorCombinations) {
  struct Case {
    bool row_mirror, full_turn;
    std::array<int, 6> order;  // which input pixel lands at each position
  };
  const Case cases[] = {
      {false, false, {0, 1, 2, 3, 4, 5}},
      {true, false, {2, 1, 0, 5, 4, 3}},
      {false, true, {5, 4, 3, 2, 1, 0}},
      // Both together flip the rows only (a vertical flip).
      {true, true, {3, 4, 5, 0, 1, 2}},
  };
  for (const Case& c : cases) {
    CImagePipeline16 p;
    Prepare(p, CImagePipeline16::kMonochromePattern, 3, 2);
    auto frame = NumberedFrame();
    ASSERT_EQ(p.OutputStage(frame, 9, 3, c.row_mirror, c.full_turn), 1);
    for (int i = 0; i < 6; ++i) {
      const auto n = static_cast<std::uint16_t>(c.order[i]);
      EXPECT_EQ(At(frame, 3, i % 3, i / 3), (Pixel{n, static_cast<std::uint16_t>(n + 100),
                                                   static_cast<std::uint16_t>(n + 200)}))
          << "mirror " << c.row_mirror << " turn " << c.full_turn << " position " << i;
    }
  }
}

TEST(ImagePipeline16Output, RefusesAFrameSmallerThanTheOutputSize) {
  CImagePipeline16 p;
  Prepare(p, CImagePipeline16::kMonochromePattern, 3, 2);
  auto frame = NumberedFrame();
  EXPECT_EQ(p.OutputStage(std::span(frame).first(17), 9, 3, false, false), 0);
  p.SetOutputSize(4, 2);  // larger than the work buffer
  std::vector<std::uint16_t> big(24);
  EXPECT_EQ(p.OutputStage(big, 12, 3, false, false), 0);
}

TEST(ImagePipeline16Output, FlatFrameStaysFlat) {
  for (int pattern : {CImagePipeline16::kMonochromePattern, 4}) {
    for (bool mirror : {false, true}) {
      CImagePipeline16 p;
      Prepare(p, pattern, 7, 5);
      p.SetGamma(kGamma100);
      std::vector<std::uint16_t> frame(7 * 5 * 3, 0x8888);
      ASSERT_EQ(p.OutputStage(frame, 21, 3, mirror, false), 1);
      const std::uint16_t expected = p.CopyTable(1)[0x8888];
      for (std::uint16_t v : frame) {
        ASSERT_EQ(v, expected) << "pattern " << pattern << " mirror " << mirror;
      }
    }
  }
}

// One bright pixel at (2, 2), an even-parity position, on a dark 6 x 5 frame.
std::vector<std::uint16_t> BrightPixelFrame() {
  std::vector<std::uint16_t> f(6 * 5 * 3, 100);
  const std::size_t i = (2 * 6 + 2) * 3;
  f[i] = f[i + 1] = f[i + 2] = 60000;
  return f;
}

TEST(ImagePipeline16Output, MonochromeKeepsASingleBrightPixelWhole) {
  CImagePipeline16 p;
  Prepare(p, CImagePipeline16::kMonochromePattern, 6, 5);
  auto frame = BrightPixelFrame();
  ASSERT_EQ(p.OutputStage(frame, 18, 3, false, false), 1);
  EXPECT_EQ(At(frame, 6, 2, 2), (Pixel{60000, 60000, 60000}));
  EXPECT_EQ(At(frame, 6, 1, 2), (Pixel{100, 100, 100}));
}

TEST(ImagePipeline16Output, BayerDataReinterpolatesGreenOnItsLattice) {
  CImagePipeline16 p;
  Prepare(p, 4, 6, 5);
  auto frame = BrightPixelFrame();
  ASSERT_EQ(p.OutputStage(frame, 18, 3, false, false), 1);
  // Even parity: green becomes the mean of its four dark neighbours; blue and
  // red keep the pixel's own value.
  EXPECT_EQ(At(frame, 6, 2, 2), (Pixel{60000, 100, 60000}));
  // An odd-parity neighbour is not on the lattice and keeps its green.
  EXPECT_EQ(At(frame, 6, 3, 2), (Pixel{100, 100, 100}));

  // With the row mirror the lattice moves to odd parity: the pixel lands at
  // column 3 (row 2), where row + column is odd, and loses its green there.
  auto mirrored = BrightPixelFrame();
  ASSERT_EQ(p.OutputStage(mirrored, 18, 3, true, false), 1);
  EXPECT_EQ(At(mirrored, 6, 3, 2), (Pixel{60000, 100, 60000}));
}

TEST(ImagePipeline16Output, TablesMapEverySample) {
  CImagePipeline16 p;
  Prepare(p, CImagePipeline16::kMonochromePattern, 3, 2);
  p.SetContrast(2.0f);
  std::vector<std::uint16_t> frame(18, 49151);
  frame[0] = 16385;
  ASSERT_EQ(p.OutputStage(frame, 9, 3, false, false), 1);
  EXPECT_EQ(frame[0], 2);
  EXPECT_EQ(frame[1], 65534);
  EXPECT_EQ(frame[17], 65534);
}

// A frame in the output stage is mapped by one set of tables even while
// another thread changes the gamma: a flat frame never comes out with two values.
TEST(ImagePipeline16Threads, SetterDuringOutputStageNeverMixesTables) {
  CImagePipeline16 p;
  Prepare(p, CImagePipeline16::kMonochromePattern, 64, 32);
  std::atomic<bool> done{false};
  std::thread setter([&] {
    for (int i = 0; i < 40; ++i) {
      p.SetGamma(i % 2 ? 0.5f : 1.5f);
    }
    done = true;
  });
  std::vector<std::uint16_t> frame(64 * 32 * 3);
  int frames = 0;
  while (!done || frames < 5) {
    std::fill(frame.begin(), frame.end(), 30000);
    ASSERT_EQ(p.OutputStage(frame, 64 * 3, 3, false, false), 1);
    for (std::uint16_t v : frame) {
      ASSERT_EQ(v, frame[0]);
    }
    ++frames;
  }
  setter.join();
}

TEST(Reduce48To24, KeepsTheHighByteOfEverySampleInPlace) {
  // 2 x 1 pixels: samples 0x1234, 0xABCD, 0x00FF, 0xFF00, 0x8001, 0x7FFF.
  std::vector<std::uint8_t> frame{0x34, 0x12, 0xCD, 0xAB, 0xFF, 0x00,
                                  0x00, 0xFF, 0x01, 0x80, 0xFF, 0x7F};
  Reduce48To24(frame, 2, 1);
  EXPECT_EQ(std::vector<std::uint8_t>(frame.begin(), frame.begin() + 6),
            (std::vector<std::uint8_t>{0x12, 0xAB, 0x00, 0xFF, 0x80, 0x7F}));
}

TEST(Reduce48To24, LeavesATooSmallBufferAlone) {
  std::vector<std::uint8_t> frame(11, 0x55);
  Reduce48To24(frame, 2, 1);
  EXPECT_EQ(frame, std::vector<std::uint8_t>(11, 0x55));
}

}  // namespace
