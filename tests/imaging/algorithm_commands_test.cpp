// The image commands that run the program's own algorithms: which operation
// each command id runs, Decrease Bpp's palette, and the pieces of Pseudo
// Colors, the splits, Combine and the FFT.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "algorithms/algorithm_pictures.h"
#include "imaging/algorithms/effect_random.h"
#include "imaging/core/algorithm_commands.h"
#include "imaging/core/command_ids.h"
#include "imaging/core/worker_commands.h"

namespace {

namespace cmd = imaging::command;
using algorithms_test::At;
using algorithms_test::Flat;
using algorithms_test::Levels;
using algorithms_test::LevelsOf;
using algorithms_test::Quad;
using algorithms_test::Rgb;
using algorithms_test::SamePicture;

// A 40 x 9 picture with something in every column and row.
CxImage Scene() {
  // Stepping by 37, which shares no factor with 256, gives 256 different levels before any
  // repeats. A neighbour to the right differs by 37 or, after wrapping, by 219, and the one a row
  // down by 200 or 56, so no two touching pixels in a row or column are equal.
  std::vector<int> levels(40 * 9);
  for (size_t i = 0; i < levels.size(); ++i) {
    levels[i] = static_cast<int>((i * 37) % 256);
  }
  return Levels(40, 9, levels);
}

// An id without an operation fails the test through the EXPECT but doesn't stop it, so the null
// check before the call is still needed. The picture is changed in place.
bool RunCommand(const imaging::DocumentTables& tables, UINT command, CxImage& image,
                imaging::OperationParams params = {}) {
  const imaging::ImageOperation* operation = tables.Operation(command);
  EXPECT_NE(operation, nullptr) << command;
  return operation != nullptr && (*operation)(image, {command, params});
}

TEST(AlgorithmCommands, EachCommandRunsItsOperation) {
  imaging::DocumentTables tables;
  imaging::AddAlgorithmOperations(tables);
  // Noise draws from the shared effect generator. With every draw fixed at 0, the command's run
  // and the direct run get the same values and can be compared byte for byte.
  imaging::ScopedEffectRandom fixed([] { return 0; });
  // Pairs a command id with the direct call, arguments included, whose result the command must
  // reproduce.
  struct Case {
    UINT command;
    std::function<bool(CxImage&)> direct;
  } cases[] = {
      {cmd::kLighten, [](CxImage& i) { return i.Light(20, 0); }},
      {cmd::kDarken, [](CxImage& i) { return i.Light(-20, 0); }},
      {cmd::kMoreContrast, [](CxImage& i) { return i.Light(0, 25); }},
      {cmd::kLessContrast, [](CxImage& i) { return i.Light(0, -25); }},
      {cmd::kAddNoise, [](CxImage& i) { return i.Noise(50); }},
      {cmd::kJitter, [](CxImage& i) { return i.Jitter(2); }},
      {cmd::kContour, [](CxImage& i) { return i.Contour(); }},
      {cmd::kPinch, [](CxImage& i) { return i.CircleTransform(1, 0, 100.0f); }},
      {cmd::kPunch, [](CxImage& i) { return i.CircleTransform(0, 0, 100.0f); }},
      {cmd::kTwirl, [](CxImage& i) { return i.CircleTransform(2, 0, 100.0f); }},
      {cmd::kCylinder, [](CxImage& i) { return i.CircleTransform(3, 0, 100.0f); }},
      {cmd::kBathroom, [](CxImage& i) { return i.CircleTransform(4, 0, 1.0f); }},
  };
  // Each side gets its own fresh scene because the operations work in place. The last check
  // rejects a pair that agrees only because neither changed anything.
  for (const Case& c : cases) {
    CxImage by_command = Scene();
    CxImage direct = Scene();
    ASSERT_TRUE(RunCommand(tables, c.command, by_command)) << c.command;
    ASSERT_TRUE(c.direct(direct));
    EXPECT_TRUE(SamePicture(by_command, direct)) << c.command;
    EXPECT_FALSE(SamePicture(by_command, Scene())) << c.command;
  }
  // The commands that need a dialog's parameters come with their dialogs.
  EXPECT_EQ(tables.Operation(cmd::kDecreaseBpp), nullptr);
  EXPECT_EQ(tables.Operation(cmd::kColorize), nullptr);
}

TEST(AlgorithmCommands, DialogOperationsReadTheirParameters) {
  imaging::DocumentTables tables;
  // Registers the operations that the previous test finds absent. The meaning of the five numbers
  // depends on the command.
  imaging::AddParameterisedOperations(tables);
  CxImage hsl = Flat(2, 2, {200, 100, 50});
  // Hue and saturation are replaced while lightness stays: (200 + 50) / 2 before and (149 + 100) /
  // 2 after are both about 125.
  ASSERT_TRUE(RunCommand(tables, cmd::kColorize, hsl, {0x101, 12, 50, 100, 0}));
  EXPECT_EQ(At(hsl, 0, 0), (Rgb{149, 114, 100}));
  CxImage rgb = Flat(2, 2, {200, 100, 50});
  // With 0x100 instead of 0x101 the next three numbers are added to the channels: 200 + 50, 100 +
  // 0 and 50 - 50.
  ASSERT_TRUE(RunCommand(tables, cmd::kColorize, rgb, {0x100, 50, 0, -50, 0}));
  EXPECT_EQ(At(rgb, 0, 0), (Rgb{250, 100, 0}));
  CxImage light = Flat(1, 1, {100, 100, 100});
  ASSERT_TRUE(RunCommand(tables, cmd::kLightContrastGamma, light, {20, 0, 1000, 0, 0}));
  EXPECT_EQ(At(light, 0, 0), (Rgb{120, 120, 120}));
  // Reuses the brightened picture; the first number is the new bit depth.
  ASSERT_TRUE(RunCommand(tables, cmd::kDecreaseBpp, light, {4, 0, 0, 0, 0}));
  EXPECT_EQ(light.GetBpp(), 4);
}

TEST(AlgorithmCommands, DecreaseBppOptimisedPalette) {
  // Two colours one step apart: 8 colour bits keep them apart (up to 16
  // colours), 7 merge them.
  CxImage sixteen = Flat(2, 1, {100, 50, 20});
  // Dropping the lowest bit of each channel turns both colours into (50, 25, 10), which is why 7
  // bits merge them.
  sixteen.SetPixelColor(1, 0, Quad({101, 51, 21}));
  // Copied before the first run, which reduces its picture in place.
  CxImage seventeen(sixteen);
  ASSERT_TRUE(imaging::DecreaseBppCommand::Run(sixteen, {8, true, false, 16}));
  EXPECT_EQ(LevelsOf(sixteen, true), (std::vector<int>{0, 1}));
  EXPECT_EQ(sixteen.GetClrImportant(), 16u);
  ASSERT_TRUE(imaging::DecreaseBppCommand::Run(seventeen, {8, true, false, 17}));
  EXPECT_EQ(LevelsOf(seventeen, true), (std::vector<int>{0, 0}));

  // The dialog starts at 4 bits and 256 colours: the palette stays 16 entries.
  CxImage photo = Scene();
  ASSERT_TRUE(imaging::DecreaseBppCommand::Run(photo, {4, true, true, 256}));
  EXPECT_EQ(photo.GetBpp(), 4);
  // Not optimised: the standard palette.
  CxImage red = Flat(2, 2, {255, 0, 0});
  ASSERT_TRUE(imaging::DecreaseBppCommand::Run(red, {8, false, false, 256}));
  EXPECT_EQ(red.GetPixelIndex(0, 0), 249);
  // In a bitmap header 0 important colours means that the whole palette counts, unlike the 16
  // recorded by the optimised run.
  EXPECT_EQ(red.GetClrImportant(), 0u);
  EXPECT_FALSE(red.AlphaPaletteIsEnabled());
}

TEST(AlgorithmCommands, PseudoColorsGreysThenColoursThePalette) {
  CxImage image = Flat(2, 1, {0, 0, 0});
  image.SetPixelColor(1, 0, Quad({255, 255, 255}));
  ASSERT_TRUE(imaging::PseudoColors(image));
  EXPECT_EQ(image.GetBpp(), 8);
  // White keeps its grey level as its index; only the palette is recoloured, so index 0 now shows
  // (232, 7, 7) instead of black.
  EXPECT_EQ(image.GetPixelIndex(1, 0), 255);
  EXPECT_EQ(At(image, 0, 0), (Rgb{232, 7, 7}));
  CxImage empty;
  EXPECT_FALSE(imaging::PseudoColors(empty));
}

TEST(AlgorithmCommands, SplitsCombineSourcesAndFourierParts) {
  CxImage image = Flat(3, 2, {10, 20, 30});
  EXPECT_EQ(imaging::SplitChannels(cmd::kSplitCmyk, image).size(), 4u);
  const std::vector<CxImage> yuv = imaging::SplitChannels(cmd::kSplitYuv, image);
  ASSERT_EQ(yuv.size(), 3u);
  // RGBtoYUV returns Y in the red field, and the first plane holds it as a palette index.
  EXPECT_EQ(yuv[0].GetPixelIndex(0, 0), CxImage::RGBtoYUV(Quad({10, 20, 30})).rgbRed);
  // An id that is not a split yields no pictures.
  EXPECT_TRUE(imaging::SplitChannels(cmd::kFft, image).empty());

  // The second argument picks the source: 0 gives the grey level, 3 the blue channel (30 here),
  // and 4 is out of range and gives an invalid picture.
  EXPECT_EQ(imaging::CombineSource(image, 0).GetPixelIndex(1, 1), image.GetPixelGray(1, 1));
  EXPECT_EQ(imaging::CombineSource(image, 3).GetPixelIndex(1, 1), 30);
  EXPECT_FALSE(imaging::CombineSource(image, 4).IsValid());

  // A missing imaginary part is the number 0, so a uniform 128 stays 0.
  CxImage owner, real, imag;
  const CxImage grey = Levels(4, 4, std::vector<int>(16, 128), 8);
  // Level 128 stands for the number 0 in both parts, so a missing part can't be replaced by a
  // picture of level 0.
  ASSERT_TRUE(imaging::FourierParts(owner, &grey, nullptr, 1, true, false, real, imag));
  EXPECT_EQ(LevelsOf(real, true), std::vector<int>(16, 128));
  EXPECT_EQ(LevelsOf(imag, true), std::vector<int>(16, 128));
  // Only the imaginary part was missing above; with both absent the call fails.
  EXPECT_FALSE(imaging::FourierParts(owner, nullptr, nullptr, 1, true, false, real, imag));
}

}  // namespace
