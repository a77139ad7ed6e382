/*
 * Checks CImagePipeline in three parts: the lookup tables built from its settings, the demosaic,
 * and the in-place output stage that moves pixels, re-averages green, measures white balance and
 * applies tables and saturation. Small frames have expected values worked out by hand, while the
 * last tests compare random scenarios byte for byte with a separate implementation in the
 * reference namespace. A frame goes through Demosaic first and OutputStage second, and both return
 * 0 until sizes are set, which the Sized helper does. A white balance request is used up by the
 * next processed frame, which replaces the stored gains.
 */
#include "drivers/common/image_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "image_pipeline_reference.h"

namespace {

using drivers::CImagePipeline;
using Bytes = std::vector<std::uint8_t>;

// The device setters' conversions: gamma byte, contrast byte, saturation byte.
float GammaExponent(int byte) {
  // The factor is 1 / 128, so byte 80 gives the neutral exponent 1.0 and byte 100 gives 148 / 128
  // = 1.15625, which a float holds exactly.
  return static_cast<float>((byte + 48) * 0.0078125);
}
float ContrastFactor(int byte) {
  // The single-precision 0.01 is widened before multiplying, so its rounding error is part of the
  // result. For byte 0 the product is about 0.99999998, and only the final narrowing to float
  // brings it to exactly 1.0.
  return static_cast<float>((byte + 100) * double{0.01f});
}
float SaturationFactor(int byte) {
  // Byte 128 is the neutral 1.0 and byte 255 gives 1.9921875, so a device byte stays below the
  // setter's upper limit of 2.0.
  return static_cast<float>(byte * 0.0078125);
}

// Uses tightly packed rows: the stride is w samples and an output row is w * 3 bytes. The check is
// an EXPECT because gtest's ASSERT macros need a function that returns void.
Bytes Demosaic(CImagePipeline& p, const Bytes& samples, int w, int h) {
  // The 0xEE fill makes a byte that was not written stand out, where a zero could pass for a
  // colour that has no neighbours.
  Bytes out(static_cast<std::size_t>(w) * h * 3, 0xEE);
  EXPECT_EQ(p.Demosaic(samples, out, w, w * 3), 1);
  return out;
}

// A pipeline set up as a device's mode preparation leaves it.
struct Sized : CImagePipeline {
  // The output size is kept equal to the frame size because the output stage refuses an output
  // with more pixels than the demosaic size.
  Sized(int w, int h, int pattern, GreenStep green = GreenStep::kNone) : CImagePipeline(green) {
    SetPattern(pattern);
    SetSize(w, h);
    SetOutputSize(w, h);
  }
};

// Takes its argument by value, so the hand-checked constants stay unchanged and one expected frame
// can serve two patterns in which red and blue trade places.
Bytes SwapRedBlue(Bytes bgr) {
  for (std::size_t i = 0; i + 2 < bgr.size(); i += 3) {
    std::swap(bgr[i], bgr[i + 2]);
  }
  return bgr;
}

// ---------------------------------------------------------------- tables

TEST(ImagePipelineTables, NeutralSettingsGiveIdentityTablesAndInactive) {
  CImagePipeline p;
  EXPECT_FALSE(p.TablesActive());
  const auto t = p.GetTables();
  for (int c = 0; c < 3; ++c) {
    for (int j = 0; j < 256; ++j) {
      ASSERT_EQ(t[c][j], j) << "channel " << c;
    }
  }
}

TEST(ImagePipelineTables, DefaultGammaByteGivesItsExponentAndKeepsTheEnds) {
  CImagePipeline p;
  p.SetGamma(GammaExponent(100));
  p.SetContrast(ContrastFactor(0));
  EXPECT_EQ(p.GetGamma(), 1.15625f);
  EXPECT_EQ(p.GetContrast(), 1.0f);
  EXPECT_TRUE(p.TablesActive());
  const auto t = p.GetTables();
  // Any positive exponent maps 0 to 0 and 1 to 1, so the ends stay fixed. In between, 114.93
  // becoming 114 shows that entries are truncated, not rounded.
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(t[c][0], 0);
    EXPECT_EQ(t[c][255], 255);
    // (128 / 255) ^ 1.15625 x 255 = 114.93; 64 -> 51.57.
    EXPECT_EQ(t[c][128], 114);
    EXPECT_EQ(t[c][64], 51);
  }
}

TEST(ImagePipelineTables, OneOver255IsTheSinglePrecisionConstant) {
  // 0.003921569 rounded to single precision (0.0039215688593...) and then used
  // in double arithmetic: at gamma byte 24 and contrast byte 81 entry 123 is
  // 202.999994 (the decimal constant would give 203.0000002).
  CImagePipeline p;
  p.SetGamma(GammaExponent(24));
  p.SetContrast(ContrastFactor(81));
  // Truncation turns the tiny difference into a whole step: 202.999994 gives 202, while a value
  // just above 203 would give 203.
  EXPECT_EQ(p.GetTables()[1][123], 202);
}

TEST(ImagePipelineTables, ContrastStretchesAroundTheMiddle) {
  CImagePipeline p;
  p.SetContrast(2.0f);
  // At contrast 2 the formula reduces to 2i - 127.5. Entry 64 is 0.5 and truncates to 0, entry 0
  // is negative and clamps to 0, and entry 200 is 272.5 and clamps to 255.
  const auto t = p.GetTables();
  // ((i / 255 - 0.5) x 2 + 0.5) x 255, clamped.
  EXPECT_EQ(t[1][0], 0);
  EXPECT_EQ(t[1][64], 0);
  EXPECT_EQ(t[1][100], 72);   // 72.5000...
  EXPECT_EQ(t[1][128], 128);  // 128.5000...
  EXPECT_EQ(t[1][200], 255);
}

TEST(ImagePipelineTables, GainsScaleTheInputAtFullSaturationOnly) {
  CImagePipeline p;
  // The gain multiplies the table index before the clamp: 200 x 2 = 400 ends at 255, and 101 x 0.5
  // = 50.5 truncates to 50.
  p.SetGains(2.0f, 1.0f, 0.5f);
  auto t = p.GetTables();
  EXPECT_EQ(t[0][100], 200);
  EXPECT_EQ(t[0][200], 255);
  EXPECT_EQ(t[1][100], 100);
  EXPECT_EQ(t[2][101], 50);
  EXPECT_EQ(p.GetGain0(), 2.0f);
  EXPECT_EQ(p.GetGain1(), 1.0f);
  EXPECT_EQ(p.GetGain2(), 0.5f);

  // Half saturation: x = j x (1 - 0.5 + 0.5 x gain).
  p.SetSaturation(0.5f);
  // Gain 2 now gives the factor 0.5 + 0.5 x 2 = 1.5, and gain 0.5 gives 0.75.
  t = p.GetTables();
  EXPECT_EQ(t[0][100], 150);
  EXPECT_EQ(t[2][101], 75);  // 75.75

  // At saturation 0 the gains have no effect.
  p.SetSaturation(0.0f);
  t = p.GetTables();
  for (int j = 0; j < 256; ++j) {
    ASSERT_EQ(t[0][j], j);
    ASSERT_EQ(t[2][j], j);
  }
  // The pipeline still counts as active although the entries checked above are the identity, so
  // TablesActive does not tell whether a table changes anything.
  EXPECT_TRUE(p.TablesActive());
}

TEST(ImagePipelineTables, SettersClampAndPatternRejectsUnknownCodes) {
  CImagePipeline p;
  // One input goes to three setters with different upper limits: 3.55 for contrast, 2.0 for gamma
  // and saturation. Saturation reads back as a fixed-point integer with 65536 for 1.0, so
  // 1.0078125 reads as 66048.
  struct Case {
    float in;
    float contrast, gamma;
    int saturation;
  };
  const Case cases[] = {
      {-1.0f, 0.0f, 0.0f, 0},
      {0.5f, 0.5f, 0.5f, 32768},
      {2.5f, 2.5f, 2.0f, 131072},
      {5.0f, 3.55f, 2.0f, 131072},
      {1.0078125f, 1.0078125f, 1.0078125f, 66048},
  };
  for (const Case& c : cases) {
    p.SetContrast(c.in);
    p.SetGamma(c.in);
    p.SetSaturation(c.in);
    EXPECT_EQ(p.GetContrast(), c.contrast) << c.in;
    EXPECT_EQ(p.GetGamma(), c.gamma) << c.in;
    EXPECT_EQ(p.GetSaturation(), c.saturation) << c.in;
  }
  // NaN compares false with both limits, so an ordinary clamp could pass it on to the integer
  // conversion. It has to end at 0, while infinity takes the upper limit, 2 x 65536.
  p.SetSaturation(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(p.GetSaturation(), 0);
  p.SetSaturation(std::numeric_limits<float>::infinity());
  EXPECT_EQ(p.GetSaturation(), 131072);

  EXPECT_EQ(p.GetPattern(), 1);
  // A refused code leaves the pattern as it was, here at the default 1.
  for (int code : {0, 8, -1, 255}) {
    p.SetPattern(code);
    EXPECT_EQ(p.GetPattern(), 1) << code;
  }
  for (int code = 1; code <= 7; ++code) {
    p.SetPattern(code);
    EXPECT_EQ(p.GetPattern(), code);
  }
}

TEST(ImagePipelineTables, MatchTheReferenceOverTheDeviceRanges) {
  // One pipeline serves all 176 combinations of 11 gamma and 16 contrast bytes, so tables left
  // over from earlier settings would show as a mismatch. The fixed seed makes a failure
  // repeatable.
  CImagePipeline p;
  reference::Settings s;
  std::mt19937 rng(7);
  for (int gamma = 20; gamma <= 150; gamma += 13) {
    for (int contrast = 0; contrast <= 255; contrast += 17) {
      const int sat = static_cast<int>(rng() % 256);
      const float gains[3] = {static_cast<float>(rng() % 256) / 64,
                              static_cast<float>(rng() % 256) / 64,
                              static_cast<float>(rng() % 256) / 64};
      p.SetGamma(GammaExponent(gamma));
      p.SetContrast(ContrastFactor(contrast));
      p.SetSaturation(SaturationFactor(sat));
      p.SetGains(gains[0], gains[1], gains[2]);
      // The reference gets the values read back from the pipeline, so clamping and fixed-point
      // rounding are the same on both sides and only the table arithmetic is compared.
      s.gamma = p.GetGamma();
      s.contrast = p.GetContrast();
      s.saturation = p.GetSaturation();
      s.gains = {gains[0], gains[1], gains[2]};
      ASSERT_EQ(p.GetTables(), reference::BuildTables(s))
          << "gamma " << gamma << " contrast " << contrast << " saturation " << sat;
    }
  }
}

// ---------------------------------------------------------------- demosaic

// 4 x 4 samples whose neighbour sums rarely divide evenly, so every division
// rule (shift by 1 and 2, divide by 3, a single neighbour) shows.
const Bytes kSamples4x4 = {
    10,  21,  30,  45,   //
    52,  60,  71,  80,   //
    90,  101, 110, 125,  //
    130, 142, 150, 161,
};

// RGGB, worked out by hand (blue, green, red per pixel).
const Bytes kRGGB4x4 = {
    60,  36,  10, 60,  21,  20,  70,  45,  30,  80,  45,  30,   //
    60,  52,  50, 60,  61,  60,  70,  71,  70,  80,  80,  70,   //
    101, 94,  90, 101, 101, 100, 110, 111, 110, 120, 125, 110,  //
    142, 130, 90, 142, 127, 100, 151, 150, 110, 161, 137, 110,
};

// The first three rows as GBRG, worked out by hand.
const Bytes kGBRG4x3 = {
    21,  10, 52, 21,  33, 61, 33,  30,  71, 45,  55, 71,  //
    61,  53, 52, 61,  60, 61, 73,  70,  71, 85,  80, 71,  //
    101, 90, 52, 101, 86, 61, 113, 110, 71, 125, 95, 71,
};

// A missing colour is the truncated average of its neighbours inside the frame. In RGGB the red
// pixel at row 0, column 2 has the green neighbours 21, 45 and 71, so its green is 137 / 3 = 45.
// The blue pixel at row 1, column 1 has four, 21 + 52 + 71 + 101 = 245, which gives 61.
TEST(ImagePipelineDemosaic, HandCheckedFramesForEveryPattern) {
  const Bytes samples4x3(kSamples4x4.begin(), kSamples4x4.begin() + 12);
  struct Case {
    int pattern;
    const Bytes* samples;
    int h;
    Bytes expected;
  };
  // Codes 3 and 5 must give the same picture from the same samples, and so must 1 and 6. The
  // three-row frames also end in the middle of a 2 x 2 colour cell.
  const Case cases[] = {
      {4, &kSamples4x4, 4, kRGGB4x4},
      {5, &kSamples4x4, 4, SwapRedBlue(kRGGB4x4)},
      {3, &kSamples4x4, 4, SwapRedBlue(kRGGB4x4)},  // B G / G R laid out directly
      {2, &samples4x3, 3, kGBRG4x3},
      {6, &samples4x3, 3, SwapRedBlue(kGBRG4x3)},
      {1, &samples4x3, 3, SwapRedBlue(kGBRG4x3)},  // G R / B G laid out directly
  };
  for (const Case& c : cases) {
    Sized p(4, c.h, c.pattern);
    EXPECT_EQ(Demosaic(p, *c.samples, 4, c.h), c.expected) << "pattern " << c.pattern;
  }
}

TEST(ImagePipelineDemosaic, AColourWithoutNeighboursInTheFrameIsZero) {
  // One row of RGGB: no blue samples at all; one pixel: only red.
  Sized row(2, 1, 4);
  // With one row there are only side neighbours: the first pixel takes green 20 from its right and
  // the second takes red 10 from its left, both undivided.
  EXPECT_EQ(Demosaic(row, {10, 20}, 2, 1), (Bytes{0, 20, 10, 0, 20, 10}));
  Sized pixel(1, 1, 4);
  EXPECT_EQ(Demosaic(pixel, {77}, 1, 1), (Bytes{0, 0, 77}));
}

TEST(ImagePipelineDemosaic, MonochromeCopiesEachSampleIntoAllChannels) {
  Sized p(3, 2, 7);
  const Bytes samples = {0, 7, 255, 128, 1, 2};
  Bytes expected;
  for (std::uint8_t s : samples) {
    expected.insert(expected.end(), {s, s, s});
  }
  EXPECT_EQ(Demosaic(p, samples, 3, 2), expected);
}

TEST(ImagePipelineDemosaic, HonoursRowStrideAndOutputRowBytes) {
  // Samples with 3 padding bytes per row; output rows with 5 padding bytes.
  Sized p(4, 4, 4);
  Bytes samples;
  for (int r = 0; r < 4; ++r) {
    samples.insert(samples.end(), kSamples4x4.begin() + r * 4, kSamples4x4.begin() + r * 4 + 4);
    samples.insert(samples.end(), {1, 2, 3});
  }
  // Each output row has 12 picture bytes and 5 that must keep 0xEE. The sample padding 1, 2, 3 is
  // smaller than every real sample, so using it as a neighbour would disturb an average.
  Bytes out(17 * 4, 0xEE);
  ASSERT_EQ(p.Demosaic(samples, out, 7, 17), 1);
  for (int r = 0; r < 4; ++r) {
    EXPECT_TRUE(
        std::equal(out.begin() + r * 17, out.begin() + r * 17 + 12, kRGGB4x4.begin() + r * 12))
        << "row " << r;
    EXPECT_EQ(std::count(out.begin() + r * 17 + 12, out.begin() + r * 17 + 17, 0xEE), 5);
  }
}

TEST(ImagePipelineDemosaic, RefusesWithoutWorkRowsOrWithShortBuffers) {
  const Bytes samples(16, 9);
  Bytes out(48, 0xEE);
  CImagePipeline unsized;
  unsized.SetPattern(4);
  EXPECT_EQ(unsized.Demosaic(samples, out, 4, 12), 0);

  Sized p(4, 4, 4);
  // A 4 x 4 frame needs exactly 16 samples and 48 output bytes, so one byte less of either is
  // refused. With stride 5 the fourth row would start at sample 15 and end past the 16 available.
  EXPECT_EQ(p.Demosaic(std::span(samples).first(15), out, 4, 12), 0);
  EXPECT_EQ(p.Demosaic(samples, std::span(out).first(47), 4, 12), 0);
  EXPECT_EQ(p.Demosaic(samples, out, 3, 12), 0);  // stride shorter than a row
  EXPECT_EQ(p.Demosaic(samples, out, 4, 11), 0);  // output row shorter than a row
  EXPECT_EQ(p.Demosaic(samples, out, 5, 12), 0);  // stride runs past the samples
  // A refusal must leave the output untouched, so this count has to come before the successful
  // call at the end.
  EXPECT_EQ(std::count(out.begin(), out.end(), 0xEE), 48);

  p.SetSize(0, 0);
  EXPECT_EQ(p.Demosaic(samples, out, 4, 12), 0);
  p.SetSize(4, 4);
  EXPECT_EQ(p.Demosaic(samples, out, 4, 12), 1);
}

// ---------------------------------------------------------------- output stage

// A frame whose every pixel differs, neutral tables: the stage only moves pixels.
Bytes Numbered(int w, int h) {
  Bytes f(static_cast<std::size_t>(w) * h * 3);
  for (std::size_t i = 0; i < f.size(); ++i) {
    // Pixel k starts with 21k + 3 modulo 256, and because 21 is odd that first byte repeats only
    // after 256 pixels. A larger frame would contain equal pixels and could hide a wrong move.
    f[i] = static_cast<std::uint8_t>(i * 7 + 3);
  }
  return f;
}

Bytes PixelAt(const Bytes& f, int w, int r, int c) {
  const auto i = (static_cast<std::size_t>(r) * w + c) * 3;
  return Bytes(f.begin() + i, f.begin() + i + 3);
}

TEST(ImagePipelineOutputStage, TurnAndMirrorMovePixels) {
  const int w = 5, h = 3;
  const Bytes in = Numbered(w, h);
  struct Case {
    bool mirror, turn;
    const char* name;
    // The two functions name the source of an output pixel, not its destination: in the turned 5 x
    // 3 frame, output (0, 0) comes from (2, 4). The lambdas capture nothing, so they convert to
    // plain function pointers.
    int (*row)(int r, int h);
    int (*col)(int c, int w);
  };
  const Case cases[] = {
      {false, false, "none", [](int r, int) { return r; }, [](int c, int) { return c; }},
      {true, false, "mirror", [](int r, int) { return r; }, [](int c, int w) { return w - 1 - c; }},
      {false, true, "turn", [](int r, int h) { return h - 1 - r; },
       [](int c, int w) { return w - 1 - c; }},
      // Both together are a vertical flip.
      {true, true, "turn+mirror", [](int r, int h) { return h - 1 - r; },
       [](int c, int) { return c; }},
  };
  for (const Case& c : cases) {
    Sized p(w, h, 4);
    // The stage works in place, so each case starts from a fresh copy and the original remains
    // available for comparison.
    Bytes f = in;
    ASSERT_EQ(p.OutputStage(f, w * 3, 3, c.mirror, c.turn), 1);
    for (int r = 0; r < h; ++r) {
      for (int col = 0; col < w; ++col) {
        ASSERT_EQ(PixelAt(f, w, r, col), PixelAt(in, w, c.row(r, h), c.col(col, w)))
            << c.name << " at " << r << "," << col;
      }
    }
  }
}

TEST(ImagePipelineOutputStage, BottomUpEqualsTopDownThenAFlip) {
  for (auto [w, h] : {std::pair{5, 3}, std::pair{4, 4}, std::pair{3, 1}, std::pair{6, 7}}) {
    for (int flags = 0; flags < 4; ++flags) {
      const bool mirror = flags & 1, turn = flags & 2;
      // Both pipelines get the same settings, so row order is the only difference. The green step
      // must pick its pixels as in the top-down picture; picking them by reversed row number would
      // shift its lattice in frames of even height.
      Sized a(w, h, 4, CImagePipeline::GreenStep::kReinterpolate);
      Sized b(w, h, 4, CImagePipeline::GreenStep::kReinterpolate);
      for (CImagePipeline* p : {&a, &b}) {
        p->SetGamma(GammaExponent(100));
        p->SetSaturation(1.5f);
      }
      Bytes top = Numbered(w, h), bottom = top;
      ASSERT_EQ(a.OutputStage(top, w * 3, 3, mirror, turn), 1);
      ASSERT_EQ(b.OutputStage(bottom, w * 3, 3, mirror, turn, CImagePipeline::RowOrder::kBottomUp),
                1);
      reference::FlipRows(top, w, h);
      EXPECT_EQ(top, bottom) << w << "x" << h << " mirror " << mirror << " turn " << turn;
    }
  }
}

TEST(ImagePipelineOutputStage, GreenReinterpolationCoversItsLatticeOnly) {
  // 6 x 4 frame, green bytes numbered, blue and red fixed; neutral tables.
  const int w = 6, h = 4;
  Bytes in(w * h * 3);
  for (int i = 0; i < w * h; ++i) {
    in[i * 3] = 1;
    // Squares are used because in a linear ramp the average of the four neighbours equals the
    // pixel itself and the step would be invisible. At row 1, column 2 the value is 64, while its
    // neighbours 4, 49, 81 and 196 give 330 >> 2 = 82.
    in[i * 3 + 1] = static_cast<std::uint8_t>(i * i % 251);
    in[i * 3 + 2] = 2;
  }
  auto g = [&](const Bytes& f, int r, int c) { return int{f[(r * w + c) * 3 + 1]}; };
  for (bool mirror : {false, true}) {
    Sized p(w, h, 4, CImagePipeline::GreenStep::kReinterpolate);
    Bytes f = in;
    ASSERT_EQ(p.OutputStage(f, w * 3, 3, mirror, false), 1);
    // The green bytes of the work buffer (the input, mirrored when asked).
    Bytes work = in;
    if (mirror) {
      for (int r = 0; r < h; ++r) {
        std::reverse(work.begin() + r * w * 3, work.begin() + (r + 1) * w * 3);
      }
      for (std::size_t i = 0; i < work.size(); i += 3) {
        std::swap(work[i], work[i + 2]);  // reversing bytes turned each pixel round
      }
    }
    for (int r = 0; r < h; ++r) {
      for (int c = 0; c < w; ++c) {
        // In this frame of width 6 a mirror moves column c to 5 - c, which changes the parity of r
        // + c, so the lattice moves to the other set of pixels.
        const bool on_lattice = ((r + c) % 2 == 1) != mirror;
        // The untouched border is one pixel wide at the top, bottom and left but two at the right:
        // for 6 x 4 the step covers rows 1 to 2 and columns 1 to 3.
        const bool inner = r >= 1 && r <= h - 2 && c >= 1 && c <= w - 3;
        // The four neighbours of a lattice pixel all lie off the lattice and keep their values, so
        // the result does not depend on the order in which pixels are processed.
        const int want =
            on_lattice && inner
                ? (g(work, r - 1, c) + g(work, r, c - 1) + g(work, r, c + 1) + g(work, r + 1, c)) >>
                      2
                : g(work, r, c);
        EXPECT_EQ(g(f, r, c), want) << "mirror " << mirror << " at " << r << "," << c;
        EXPECT_EQ(f[(r * w + c) * 3], 1);
        EXPECT_EQ(f[(r * w + c) * 3 + 2], 2);
      }
    }
  }
  // The monochrome driver's pipeline has no green step.
  Sized mono(w, h, 7);
  Bytes f = in;
  ASSERT_EQ(mono.OutputStage(f, w * 3, 3, false, false), 1);
  EXPECT_EQ(f, in);
}

TEST(ImagePipelineOutputStage, SaturationZeroMakesGreyAndIgnoresGains) {
  Sized p(4, 2, 4);
  p.SetGains(2.0f, 1.0f, 3.0f);
  p.SetSaturation(SaturationFactor(0));
  p.SetGamma(GammaExponent(100));
  Bytes f = {10, 200, 30, 255, 0, 128, 7,   7,   7,  0,  255, 0,
             90, 91,  92, 1,   2, 3,   200, 100, 50, 60, 70,  80};
  const Bytes in = f;
  ASSERT_EQ(p.OutputStage(f, 12, 3, false, false), 1);
  const auto t = p.GetTables();
  for (std::size_t i = 0; i < f.size(); i += 3) {
    // Blue and red also come from the green input through the green table, so the first pixel (10,
    // 200, 30) becomes t[1][200] three times.
    EXPECT_EQ(f[i], t[1][in[i + 1]]);
    EXPECT_EQ(f[i + 1], t[1][in[i + 1]]);
    EXPECT_EQ(f[i + 2], t[1][in[i + 1]]);
  }
}

TEST(ImagePipelineOutputStage, SaturationTruncatesTowardZeroAndClamps) {
  // s = 1.5: B' = G + 1.5 (B - G), truncated toward zero, clamped.
  Sized p(3, 1, 4);
  p.SetSaturation(1.5f);
  Bytes f = {101, 100, 99, 250, 100, 0, 11, 20, 30};
  ASSERT_EQ(p.OutputStage(f, 9, 3, false, false), 1);
  // 100 + 1.5, 100 - 1.5, 100 + 225, 100 - 150, 20 - 13.5, 20 + 15
  const Bytes want = {101, 100, 99, 255, 100, 0, 7, 20, 35};
  EXPECT_EQ(f, want);
}

TEST(ImagePipelineOutputStage, RefusesBadArguments) {
  Sized p(4, 2, 4);
  Bytes f(24, 5);
  EXPECT_EQ(p.OutputStage(f, 12, 4, false, false), 0);
  EXPECT_EQ(p.OutputStage(f, 11, 3, false, false), 0);
  EXPECT_EQ(p.OutputStage(std::span(f).first(23), 12, 3, false, false), 0);
  p.SetOutputSize(5, 2);  // more pixels than the demosaic size
  EXPECT_EQ(p.OutputStage(f, 12, 3, false, false), 0);
  CImagePipeline unsized;
  EXPECT_EQ(unsized.OutputStage(f, 12, 3, false, false), 0);
  // None of the refused calls may have changed a byte, although the stage normally writes into
  // this same buffer.
  EXPECT_EQ(std::count(f.begin(), f.end(), 5), 24);
}

// ---------------------------------------------------------------- white balance

Bytes Flat(int w, int h, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
  Bytes f;
  for (int i = 0; i < w * h; ++i) {
    f.insert(f.end(), {b, g, r});
  }
  return f;
}

TEST(ImagePipelineWhiteBalance, GainsFromChannelMeans) {
  struct Case {
    std::uint8_t b, g, r;
    float gain0, gain2;
  };
  const Case cases[] = {
      {100, 100, 100, 1.0f, 1.0f},  // grey
      {50, 100, 100, 2.0f, 1.0f},   // twice as green as blue
      {100, 50, 25, 1.0f, 2.0f},    // green below blue: never attenuates
      {10, 200, 40, 3.5f, 5.0f},    // clamped at 3.5
      {0, 0, 0, 1.0f, 1.0f},        // means at least 1
  };
  for (const Case& c : cases) {
    // The divisor is a fifth of the pixel count. With 100 pixels exactly 20 are sampled and
    // divided by 20, so the mean of a flat frame is its own value.
    Sized p(10, 10, 4);
    // These earlier gains must be replaced, not multiplied in; even the green gain of 1.25 goes
    // back to 1.0.
    p.SetGains(1.5f, 1.25f, 0.5f);
    p.SetWhiteBalanceRequest(true);
    Bytes f = Flat(10, 10, c.b, c.g, c.r);
    ASSERT_EQ(p.OutputStage(f, 30, 3, false, false), 1);
    EXPECT_FALSE(p.GetWhiteBalanceRequest());
    EXPECT_FLOAT_EQ(p.GetGain0(), c.gain0);
    EXPECT_EQ(p.GetGain1(), 1.0f);
    // The table holds the plain ratio of green to red, such as 200 / 40 = 5, and the upper limit
    // of 3.5 is applied here.
    EXPECT_FLOAT_EQ(p.GetGain2(), std::min(c.gain2, 3.5f));
    const auto means = p.GetChannelMeans();
    // The floor of 1 keeps a black frame from dividing by zero and gives it neutral gains.
    EXPECT_FLOAT_EQ(means[0], std::max<float>(c.b, 1));
    EXPECT_FLOAT_EQ(means[1], std::max<float>(c.g, 1));
    // The frame that computed the gains already uses them.
    const auto t = p.GetTables();
    EXPECT_EQ(f[0], t[0][c.b]);
    EXPECT_EQ(f[2], t[2][c.r]);
  }
}

TEST(ImagePipelineWhiteBalance, SamplesEveryFifthPixelOfTheTurnedPicture) {
  // Pixels 0, 5, 10 ... of the work buffer are blue 40, all others blue 200.
  // The turn reverses the order, so mark the frame from the end (18 pixels:
  // frame pixels 17, 12, 7, 2).
  const int w = 6, h = 3;
  Bytes f = Flat(w, h, 200, 80, 80);
  for (int i = 0; i < w * h; i += 5) {
    // Work pixel i comes from frame pixel 17 - i, so an unturned scan would start on pixel 0,
    // which is still 200.
    f[(w * h - 1 - i) * 3] = 40;
  }
  Sized p(w, h, 4);
  p.SetWhiteBalanceRequest(true);
  ASSERT_EQ(p.OutputStage(f, w * 3, 3, false, true), 1);
  // Four sampled pixels of 40 and 80 over n = 18 x 0.2 = 3.6.
  EXPECT_FLOAT_EQ(p.GetChannelMeans()[0], 160 / 3.6f);
  EXPECT_FLOAT_EQ(p.GetChannelMeans()[1], 320 / 3.6f);
  // The divisor 3.6 raises both means above the sampled values, to about 44.4 and 88.9, but
  // cancels in the ratio 80 / 40.
  EXPECT_FLOAT_EQ(p.GetGain0(), 2.0f);
}

TEST(ImagePipelineWhiteBalance, RepeatingTheRequestGivesTheSameGains) {
  const int w = 8, h = 6;
  std::mt19937 rng(3);
  Bytes scene(w * h * 3);
  for (std::size_t i = 0; i < scene.size(); ++i) {
    // Green spans 0 to 255 and the other channels 0 to 127, so green has the larger mean and the
    // blue gain leaves its lower limit of 1.
    scene[i] = static_cast<std::uint8_t>(rng() % (i % 3 == 1 ? 256 : 128));
  }
  Sized p(w, h, 4, CImagePipeline::GreenStep::kReinterpolate);
  p.SetWhiteBalanceRequest(true);
  Bytes f = scene;
  p.OutputStage(f, w * 3, 3, false, false);
  const float g0 = p.GetGain0(), g2 = p.GetGain2();
  EXPECT_GT(g0, 1.0f);
  // Gains from the first pass are now stored. Equal results show that the means are measured
  // before gains are applied; otherwise the corrected picture would give smaller ratios.
  p.SetWhiteBalanceRequest(true);
  f = scene;
  p.OutputStage(f, w * 3, 3, false, false);
  EXPECT_EQ(p.GetGain0(), g0);
  EXPECT_EQ(p.GetGain2(), g2);
}

// ---------------------------------------------------------------- against the reference

struct Scenario {
  // Scenarios are filled by position, so changing the field order silently changes what the
  // initialisers below mean.
  int w, h, pattern;
  bool green, mirror, turn, white_balance, bottom_up;
  int gamma, contrast, saturation;  // device bytes
  float gains[3];
};

// Runs one frame through both implementations and compares after each stage, so a demosaic error
// is not reported as an output error. A failed ASSERT only leaves this function, and the caller
// has to check for it.
void CompareWithReference(const Scenario& s, std::mt19937& rng) {
  // Up to two padding samples per row, filled with random values like the rest, reveal any use of
  // the width in place of the stride.
  const int stride = s.w + static_cast<int>(rng() % 3);
  Bytes samples(static_cast<std::size_t>(stride) * s.h);
  for (auto& v : samples) {
    v = static_cast<std::uint8_t>(rng());
  }
  Sized p(s.w, s.h, s.pattern,
          s.green ? CImagePipeline::GreenStep::kReinterpolate : CImagePipeline::GreenStep::kNone);
  p.SetGamma(GammaExponent(s.gamma));
  p.SetContrast(ContrastFactor(s.contrast));
  p.SetSaturation(SaturationFactor(s.saturation));
  p.SetGains(s.gains[0], s.gains[1], s.gains[2]);
  p.SetWhiteBalanceRequest(s.white_balance);

  reference::Settings settings;
  settings.gamma = p.GetGamma();
  settings.contrast = p.GetContrast();
  settings.saturation = p.GetSaturation();
  settings.gains = {s.gains[0], s.gains[1], s.gains[2]};

  Bytes want = reference::Demosaic(samples, s.w, s.h, stride, s.pattern);
  Bytes got(want.size(), 0xEE);
  const std::string name = std::to_string(s.w) + "x" + std::to_string(s.h) + " pattern " +
                           std::to_string(s.pattern) + " green " + std::to_string(s.green) +
                           " mirror " + std::to_string(s.mirror) + " turn " +
                           std::to_string(s.turn) + " wb " + std::to_string(s.white_balance) +
                           " bottom-up " + std::to_string(s.bottom_up);
  ASSERT_EQ(p.Demosaic(samples, got, stride, s.w * 3), 1) << name;
  ASSERT_EQ(got, want) << "demosaic " << name;

  // The option order here is mirror, turn, green, white balance, which differs from the order in
  // Scenario. The gains in settings are compared with the pipeline's after this call.
  reference::OutputStage(want, s.w, s.h, {s.mirror, s.turn, s.green, s.white_balance}, settings);
  if (s.bottom_up) {
    reference::FlipRows(want, s.w, s.h);
  }
  ASSERT_EQ(p.OutputStage(got, s.w * 3, 3, s.mirror, s.turn,
                          s.bottom_up ? CImagePipeline::RowOrder::kBottomUp
                                      : CImagePipeline::RowOrder::kTopDown),
            1)
      << name;
  ASSERT_EQ(got, want) << "output stage " << name;
  EXPECT_EQ(p.GetGain0(), settings.gains[0]) << name;
  EXPECT_EQ(p.GetGain2(), settings.gains[2]) << name;
}

TEST(ImagePipelineReference, RandomFramesOfOddAndEvenSizesMatchByteForByte) {
  std::mt19937 rng(20261217);
  const std::pair<int, int> sizes[] = {{1, 1},   {2, 1},   {1, 5},   {2, 2},   {3, 3},
                                       {4, 4},   {5, 4},   {4, 5},   {7, 9},   {16, 2},
                                       {33, 17}, {64, 48}, {97, 63}, {130, 5}, {259, 31}};
  for (auto [w, h] : sizes) {
    for (int pattern = 1; pattern <= 7; ++pattern) {
      // The five bits of flags run through all 32 combinations of the five switches, for 15 sizes
      // and 7 patterns: 3360 frames.
      for (int flags = 0; flags < 32; ++flags) {
        // Braced initialisers are evaluated from left to right, so the random draws reach the same
        // fields on every run.
        Scenario s{w,
                   h,
                   pattern,
                   (flags & 1) != 0,
                   (flags & 2) != 0,
                   (flags & 4) != 0,
                   (flags & 8) != 0,
                   (flags & 16) != 0,
                   20 + static_cast<int>(rng() % 131),
                   static_cast<int>(rng() % 256),
                   static_cast<int>(rng() % 256),
                   {static_cast<float>(rng() % 256) / 64, static_cast<float>(rng() % 256) / 64,
                    static_cast<float>(rng() % 256) / 64}};
        if (flags % 5 == 0) {  // often the camera's defaults: saturation 1.0, unit gains
          s.saturation = 128;
          s.gains[0] = s.gains[1] = s.gains[2] = 1.0f;
        }
        CompareWithReference(s, rng);
        // Stops at the first mismatch, which would otherwise be followed by reports from thousands
        // of further scenarios.
        if (HasFatalFailure()) {
          return;
        }
      }
    }
  }
}

TEST(ImagePipelineReference, FullSizeColourFrameMatches) {
  std::mt19937 rng(5);
  // About five million pixels in RGGB with green step, white balance and bottom-up rows, at gamma
  // 1.15625, neutral contrast and saturation 1.0.
  CompareWithReference({2592, 1944, 4, true, false, false, true, true, 100, 0, 128, {1, 1, 1}},
                       rng);
}

}  // namespace
