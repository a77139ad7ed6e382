// The white balance without widgets: a selection on the drawing surface
// mapped to image pixels through what the surface shows, and the gains of a
// region of a raw Bayer frame.
#include <gtest/gtest.h>

#include <vector>

#include "camera_ui/core/bayer.h"
#include "camera_ui/core/white_balance.h"

namespace camera_ui {
namespace {

TEST(WhiteBalanceMapping, EachAxisIsScaledThroughWhatTheSurfaceShows) {
  struct Case {
    const char* what;
    // Corners in surface pixels, as two points; they may come in any order and lie outside the
    // surface.
    SurfaceSelection selection;
    int surface_width, surface_height;
    // Both rectangles hold left, top, right and bottom edges in image pixels, not a width and
    // height.
    CropRect shown;
    CropRect expected;
  };
  // Each edge maps to shown start + position x shown size / surface size, per axis. In the offset
  // crop, x 40 of 640 over 320 shown columns gives 160 + 20 = 180, and y 440 of 480 over 240 rows
  // gives 220.
  const Case cases[] = {
      {"whole image, one to one",
       {10, 20, 110, 220},
       640,
       480,
       {0, 0, 640, 480},
       {10, 20, 110, 220}},
      {"whole image, half size",
       {10, 20, 110, 220},
       320,
       240,
       {0, 0, 640, 480},
       {20, 40, 220, 440}},
      {"a crop is offset and scaled per axis",
       {40, 40, 280, 440},
       640,
       480,
       {160, 0, 480, 240},
       {180, 20, 300, 220}},
      {"a crop of another aspect",
       {0, 0, 100, 100},
       200,
       100,
       {100, 50, 300, 250},
       {100, 50, 200, 250}},
      {"corners in any order", {110, 220, 10, 20}, 640, 480, {0, 0, 640, 480}, {10, 20, 110, 220}},
      {"past the surface's edges stays in what is shown",
       {-30, -30, 700, 500},
       640,
       480,
       {160, 0, 480, 240},
       {160, 0, 480, 240}},
      {"an empty selection", {50, 50, 50, 90}, 640, 480, {0, 0, 640, 480}, {50, 50, 50, 90}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MapSelectionToImage(c.selection, c.surface_width, c.surface_height, c.shown),
              c.expected);
  }
  // A surface without width has no scale to divide by, so the result is an empty rectangle.
  EXPECT_TRUE(MapSelectionToImage({1, 1, 5, 5}, 0, 480, {0, 0, 640, 480}).IsEmpty());
}

// A raw RGGB frame (after its header) whose red, green and blue samples are
// each one value.
std::vector<std::uint8_t> RawFrame(int width, int height, std::uint8_t red, std::uint8_t green,
                                   std::uint8_t blue) {
  // The samples start after the header, whose bytes stay zero here.
  std::vector<std::uint8_t> raw(kRawFrameHeaderBytes + static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The row comes before the column; pattern 0 is the RGGB order.
      const int channel = BayerChannelAt(y, x, 0);
      raw[kRawFrameHeaderBytes + static_cast<std::size_t>(y) * width + x] = channel == kRed ? red
                                                                            : channel == kGreen
                                                                                ? green
                                                                                : blue;
    }
  }
  return raw;
}

TEST(WhiteBalanceGainsOfARegion, GainsBringTheRegionToGreenWithinTheCamerasRange) {
  const CropRect inside{4, 4, 28, 20};
  // Equal channels give 64 each, so 64 is the neutral gain and green stays at it.
  EXPECT_EQ(AreaWhiteBalanceGains(RawFrame(32, 24, 100, 100, 100), 32, 24, 0, inside),
            (WhiteBalanceGains{64, 64, 64}));
  // Each gain is 64 x green / channel: 64 x 100 / 160 = 40 for red and 64 x 100 / 50 = 128 for
  // blue.
  EXPECT_EQ(AreaWhiteBalanceGains(RawFrame(32, 24, 160, 100, 50), 32, 24, 0, inside),
            (WhiteBalanceGains{40, 64, 128}));
  // Far off: limited to 20 .. 200; a black channel counts as 1.
  EXPECT_EQ(AreaWhiteBalanceGains(RawFrame(32, 24, 250, 50, 0), 32, 24, 0, inside),
            (WhiteBalanceGains{kMinColourGain, 64, kMaxColourGain}));
}

TEST(WhiteBalanceGainsOfARegion, NothingForWhatCannotBeBalanced) {
  // The same frame and region give gains with pattern 0 above, so each refusal below comes from
  // the one argument changed.
  const std::vector<std::uint8_t> raw = RawFrame(32, 24, 160, 100, 50);
  EXPECT_FALSE(AreaWhiteBalanceGains(raw, 32, 24, 4, {4, 4, 28, 20})) << "no Bayer pattern";
  // Left equals right, so the region has no columns.
  EXPECT_FALSE(AreaWhiteBalanceGains(raw, 32, 24, 0, {4, 4, 4, 20})) << "empty";
  EXPECT_FALSE(AreaWhiteBalanceGains(raw, 32, 24, 0, {40, 30, 50, 40})) << "outside the image";
  // The missing byte is the last sample, at column 31 of row 23 and outside the region: the length
  // is checked against the whole frame, not just the part measured.
  EXPECT_FALSE(
      AreaWhiteBalanceGains(std::span(raw).first(raw.size() - 1), 32, 24, 0, {4, 4, 28, 20}))
      << "a frame short of its samples";
}

}  // namespace
}  // namespace camera_ui
