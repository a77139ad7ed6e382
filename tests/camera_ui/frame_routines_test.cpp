// The preview's frame routines without threads: Bayer channels, the spread of
// raw samples and the bilinear demosaic, the crop copy, the crop a selection
// asks for, the surface's place, the brightness, the buffer sizes and the
// hand-over of raw frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "camera_ui/core/bayer.h"
#include "camera_ui/core/crop_region.h"
#include "camera_ui/core/frame_geometry.h"
#include "camera_ui/core/frame_hand_over.h"
#include "camera_ui/core/latest_frame_slot.h"
#include "camera_ui/core/preview_pipeline.h"

namespace camera_ui {
namespace {

TEST(Bayer, ChannelsOfEachLayout) {
  // Even row (even, odd column), odd row (even, odd column).
  const int expected[5][4] = {{kRed, kGreen, kGreen, kBlue},
                              {kGreen, kBlue, kRed, kGreen},
                              {kGreen, kRed, kBlue, kGreen},
                              {kBlue, kGreen, kGreen, kRed},
                              {kNoChannel, kNoChannel, kNoChannel, kNoChannel}};
  for (int layout = 0; layout < 5; ++layout) {
    SCOPED_TRACE(layout);
    EXPECT_EQ(BayerChannelAt(0, 0, layout), expected[layout][0]);
    EXPECT_EQ(BayerChannelAt(2, 5, layout), expected[layout][1]);
    EXPECT_EQ(BayerChannelAt(7, 4, layout), expected[layout][2]);
    EXPECT_EQ(BayerChannelAt(1, 1, layout), expected[layout][3]);
  }
  EXPECT_EQ(BayerChannelAt(0, 0, 9), kNoChannel);
}

// A flat grey mosaic demosaics to flat grey inside and black on the border,
// for every layout; without a mosaic nothing is filled in.
TEST(Bayer, FlatGreyStaysGreyInsideAndTheBorderTurnsBlack) {
  const int width = 8, height = 6;
  const std::vector<std::uint8_t> raw(width * height, 90);
  for (int layout = 0; layout < 5; ++layout) {
    SCOPED_TRACE(layout);
    std::vector<std::uint8_t> rgb(width * height * 3, 0);
    RawToRgbScatter(width, height, raw, rgb, layout);
    DemosaicBilinear(width, height, rgb, layout);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const bool border = x == 0 || y == 0 || x == width - 1 || y == height - 1;
        const std::uint8_t want = border || layout == 4 ? 0 : 90;
        for (int c = 0; c < 3; ++c)
          ASSERT_EQ(rgb[(y * width + x) * 3 + c], want) << x << "," << y << " byte " << c;
      }
    }
  }
}

// The interpolation picks the smoother green direction and averages the
// diagonals for the missing colour.
TEST(Bayer, DemosaicFollowsTheEdgeAndAveragesDiagonals) {
  const int width = 5, height = 5;
  std::vector<std::uint8_t> rgb(width * height * 3, 0);
  auto at = [&](int x, int y, int byte) -> std::uint8_t& {
    return rgb[(y * width + x) * 3 + byte];
  };
  // RGGB: (2, 2) is a red site; its greens left/right 10/30, up/down 100/100.
  at(1, 2, 1) = 10;
  at(3, 2, 1) = 30;
  at(2, 1, 1) = 100;
  at(2, 3, 1) = 100;
  // Blue diagonals.
  at(1, 1, 0) = 4;
  at(3, 1, 0) = 8;
  at(1, 3, 0) = 12;
  at(3, 3, 0) = 17;
  DemosaicBilinear(width, height, rgb, 0);
  EXPECT_EQ(at(2, 2, 1), 100) << "vertical greens agree, horizontal ones differ by 20";
  EXPECT_EQ(at(2, 2, 0), (4 + 8 + 12 + 17) >> 2);
  // (2, 1) is a green site under a blue row: blue from above and below
  // blue sites? Row 1 is G B, so the pixel above (2, 0) is red: red comes
  // from above and below, blue from left and right.
  EXPECT_EQ(at(2, 1, 0), (4 + 8) / 2);
}

TEST(CropRegion, CopiesTheTopDownRectangleOfABottomUpFrame) {
  const int width = 6, height = 4;
  std::vector<std::uint8_t> frame(width * height * 3);
  // Each pixel holds its stored row and column.
  for (int row = 0; row < height; ++row)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c)
        frame[(row * width + x) * 3 + c] = static_cast<std::uint8_t>(row * 16 + x);
  const CropRect crop{1, 1, 4, 3};  // columns 1..3, top-down rows 1..2
  std::vector<std::uint8_t> out(3 * 2 * 3, 0xEE);
  CopyCropRegion(crop, frame, width, height, out);
  // Destination stored row 1 (its top) is image row 1 = stored row 2.
  EXPECT_EQ(out[(1 * 3 + 0) * 3], 2 * 16 + 1);
  EXPECT_EQ(out[(1 * 3 + 2) * 3], 2 * 16 + 3);
  EXPECT_EQ(out[(0 * 3 + 0) * 3], 1 * 16 + 1);
  // A destination too small stops the copy rather than overrunning.
  std::vector<std::uint8_t> small(5, 0xEE);
  CopyCropRegion(crop, frame, width, height, small);
  EXPECT_EQ(small, std::vector<std::uint8_t>(5, 0xEE));
}

TEST(CropRegion, SelectionsBecomeAlignedCrops) {
  struct Case {
    const char* what;
    SurfaceSelection selection;
    int surface_width, surface_height, image_width, image_height;
    bool taken;
    CropRect crop;
  };
  const Case cases[] = {
      // 637 pixels wide: the left edge moves three pixels left.
      {"637 wide", {100, 50, 737, 251}, 1000, 500, 1000, 500, true, {97, 49, 737, 251}},
      // Scaled by image / surface width; corners in any order.
      {"scaled", {300, 200, 100, 100}, 500, 500, 1000, 1000, true, {200, 200, 600, 400}},
      // At the left edge the right edge moves instead.
      {"left edge", {0, 0, 5, 3}, 100, 100, 100, 100, true, {0, 0, 8, 4}},
      // Clamped to the surface first.
      {"clamped", {-20, -20, 50, 50}, 100, 100, 100, 100, true, {0, 0, 52, 50}},
      // Both edges at the image's edges: shrinks to the lower multiple.
      {"whole odd image", {0, 0, 102, 51}, 102, 51, 102, 51, true, {0, 0, 100, 50}},
      // An image too narrow for any multiple keeps the selection.
      {"tiny", {0, 0, 3, 1}, 3, 1, 3, 1, true, {0, 0, 3, 1}},
      {"empty", {10, 10, 10, 40}, 100, 100, 100, 100, false, {}},
      {"outside", {200, 200, 300, 300}, 100, 100, 100, 100, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CropRect crop{-1, -1, -1, -1};
    EXPECT_EQ(CropFromSelection(c.selection, c.surface_width, c.surface_height, c.image_width,
                                c.image_height, crop),
              c.taken);
    if (c.taken) {
      EXPECT_EQ(crop, c.crop);
      if (c.image_width >= 4) {
        EXPECT_EQ(crop.Width() % 4, 0);
      }
    } else {
      EXPECT_EQ(crop, (CropRect{-1, -1, -1, -1})) << "untouched";
    }
  }
}

TEST(CropRegion, TheSurfaceSitsCentredWithTheCropsAspect) {
  const SurfacePlace wide = FitDisplayRect(800, 600, 2592, 1944);
  EXPECT_EQ(wide.width, 800);
  EXPECT_EQ(wide.height, 600);
  const SurfacePlace tall = FitDisplayRect(800, 600, 320, 480);
  EXPECT_EQ(tall.height, 600);
  EXPECT_EQ(tall.width, 400);
  EXPECT_EQ(tall.x, 200);
  EXPECT_EQ(tall.y, 0);
  const SurfacePlace none = FitDisplayRect(0, 600, 320, 480);
  EXPECT_EQ(none.width, 0);
}

TEST(FrameGeometry, TheFrameFitsItsImageOnTheScreen) {
  // Fits: image + 46 wide, image + toolbar + caption + 6 high, centred.
  FrameRect r = FitFrameToImage(1920, 1080, 20, 30, 640, 480);
  EXPECT_EQ(r.width, 686);
  EXPECT_EQ(r.height, 480 + 30 + 20 + 6);
  EXPECT_EQ(r.x, (1920 - 686) / 2);
  EXPECT_EQ(r.y, (1080 - 30 - r.height) / 2);
  // Too large: both sides shrink by the larger overflow.
  r = FitFrameToImage(1280, 1024, 20, 30, 2592, 1944);
  const float ratio = std::max(2592.0f / 1274, 1944.0f / (1024 - 60 - 20 - 6));
  EXPECT_EQ(r.width, static_cast<int>(2592 / ratio) + 46);
  EXPECT_EQ(r.height, static_cast<int>(1944 / ratio) + 56);
  EXPECT_GE(r.x, 0);
  EXPECT_GE(r.y, 0);
}

TEST(Brightness, MeanOfTheFirstImageBytesAtLeastOne) {
  std::vector<std::uint8_t> raw(640 * 480 + 512, 0);
  EXPECT_EQ(MeasureBrightness(raw, 640, 480, 30, 1), 1) << "all zero reads 1";
  std::fill(raw.begin(), raw.begin() + 640 * 480, 77);
  EXPECT_EQ(MeasureBrightness(raw, 640, 480, 30, 1), 77);
  // Type 14 at resolutions 2 and 3 measures its 2048 x 1536 read-out.
  std::vector<std::uint8_t> binned(2048 * 1536, 0);
  std::fill(binned.begin(), binned.begin() + 1024 * 768, 200);
  EXPECT_EQ(MeasureBrightness(binned, 1024, 768, 14, 2), 50);
  EXPECT_EQ(MeasureBrightness(binned, 1024, 768, 14, 0), 200);
  // Never past the buffer.
  EXPECT_EQ(MeasureBrightness(std::span(binned).first(100), 1024, 768, 14, 3), 200);
}

TEST(PreviewBuffers, FixedSizesRawFramesAndDecodedFramesAllFit) {
  EXPECT_EQ(PreviewBufferBytes(30, 2592, 1944), 2592u * 1944 * 3);
  EXPECT_EQ(PreviewBufferBytes(36, 1360, 1024), 8355840u) << "48-bit decode of the full frame";
  EXPECT_EQ(PreviewBufferBytes(36, 680, 512), 8355840u) << "binned: the fixed size";
  EXPECT_EQ(PreviewBufferBytes(14, 10, 10), 10506240u);
  EXPECT_EQ(PreviewBufferBytes(25, 10, 10), 23970816u);
  // A CCD model without a fixed size decodes through 48-bit pixels.
  EXPECT_EQ(PreviewBufferBytes(12, 100, 100), 100u * 100 * 6);
  // A tiny frame still holds the raw header and 16-bit samples.
  EXPECT_EQ(PreviewBufferBytes(30, 4, 4), 512u + 2 * 16);
}

TEST(FrameHandOver, TheNewestFrameWinsAndIsTakenOnce) {
  std::uint8_t a = 0, b = 0, c = 0;
  FrameHandOver hand_over;
  hand_over.Reset({&b, 0});
  RawBuffer grab{&a, 1};
  RawBuffer display{&c, 0};
  EXPECT_FALSE(hand_over.SwapFrameBuffer(display, false)) << "nothing pending";
  EXPECT_EQ(display.data, &c);
  EXPECT_TRUE(hand_over.SwapFrameBuffer(grab, true));
  EXPECT_EQ(grab.data, &b) << "the grab gets the spare buffer";
  grab.number = 2;
  EXPECT_TRUE(hand_over.SwapFrameBuffer(grab, true));
  EXPECT_EQ(grab.data, &a) << "frame 1 was not taken: it comes back to be overwritten";
  EXPECT_TRUE(hand_over.SwapFrameBuffer(display, false));
  EXPECT_EQ(display.data, &b);
  EXPECT_EQ(display.number, 2u) << "the display takes the newest";
  EXPECT_FALSE(hand_over.SwapFrameBuffer(display, false)) << "and only once";
  EXPECT_FALSE(hand_over.Pending());
}

TEST(LatestFrameSlot, ConvertsTheCropTopDownAndAsksForOneRepaintAtATime) {
  int repaints = 0;
  LatestFrameSlot slot([&] { ++repaints; });
  const int width = 4, height = 3;
  std::vector<std::uint8_t> frame(width * height * 3);
  for (int i = 0; i < width * height; ++i) {
    frame[i * 3] = static_cast<std::uint8_t>(i);  // blue
    frame[i * 3 + 1] = 100;
    frame[i * 3 + 2] = 200;
  }
  slot.Publish({frame, width, height, {1, 0, 3, 2}, 1});
  slot.Publish({frame, width, height, {1, 0, 3, 2}, 2});
  EXPECT_EQ(repaints, 1) << "one repaint outstanding at a time";
  const SlotPicture& picture = slot.Take();
  EXPECT_EQ(picture.number, 2u) << "the newest";
  ASSERT_EQ(picture.width, 2);
  ASSERT_EQ(picture.height, 2);
  // Top row of the picture = stored row 2, columns 1 and 2.
  EXPECT_EQ(picture.pixels[0], 0xFFC86400u | (2 * 4 + 1));
  EXPECT_EQ(picture.pixels[3], 0xFFC86400u | (1 * 4 + 2));
  EXPECT_EQ(&slot.Take(), &picture) << "nothing new: the same picture";
  EXPECT_EQ(slot.Taken(), 1u);
  slot.Publish({frame, width, height, WholeImage(width, height), 3});
  EXPECT_EQ(repaints, 2);
  EXPECT_EQ(slot.Take().width, 4);
  EXPECT_EQ(slot.Published(), 3u);
}

// A window smaller than the crop gets the picture sampled down to its size;
// a larger one gets the crop as it is.
TEST(LatestFrameSlot, SamplesThePictureDownToTheWindowsSize) {
  const int width = 8, height = 4;
  std::vector<std::uint8_t> frame(width * height * 3);
  for (int row = 0; row < height; ++row) {
    for (int x = 0; x < width; ++x) {
      frame[(row * width + x) * 3] = static_cast<std::uint8_t>(x);        // blue: the column
      frame[(row * width + x) * 3 + 1] = static_cast<std::uint8_t>(row);  // green: the stored row
    }
  }
  LatestFrameSlot slot(nullptr);
  slot.SetTargetSize(4, 2);
  slot.Publish({frame, width, height, WholeImage(width, height), 1});
  const SlotPicture& small = slot.Take();
  ASSERT_EQ(small.width, 4);
  ASSERT_EQ(small.height, 2);
  // Columns 0, 2, 4, 6 of image rows 0 and 2 (stored rows 3 and 1).
  EXPECT_EQ(small.pixels[0] & 0xFFFF, 0x0300u);
  EXPECT_EQ(small.pixels[3] & 0xFFFF, 0x0306u);
  EXPECT_EQ(small.pixels[4] & 0xFFFF, 0x0100u);
  slot.SetTargetSize(100, 100);
  slot.Publish({frame, width, height, {2, 1, 6, 3}, 2});
  const SlotPicture& crop = slot.Take();
  EXPECT_EQ(crop.width, 4);
  EXPECT_EQ(crop.height, 2);
  EXPECT_EQ(crop.pixels[0] & 0xFFFF, 0x0202u) << "image row 1 is stored row 2";
}

// Every pixel of the picture, for crops and windows of every kind: the whole
// frame, a crop ending at the frame's last stored byte (the image's top
// right), sampled down or not. A frame of distinct bytes shows a channel
// taken from the wrong place, and the frame is exactly its size, so a read
// past it is a fault under the address sanitizer.
TEST(LatestFrameSlot, EveryPixelIsTheSourcePixelItSamples) {
  const int width = 13, height = 9;
  std::vector<std::uint8_t> frame(width * height * 3);
  for (std::size_t i = 0; i < frame.size(); ++i)
    frame[i] = static_cast<std::uint8_t>(i * 7 + 3);
  const struct {
    const char* name;
    CropRect crop;
    int target_width, target_height;
  } cases[] = {
      {"whole frame", WholeImage(width, height), 0, 0},
      {"top right crop", {5, 0, 13, 4}, 0, 0},
      {"whole frame sampled down", WholeImage(width, height), 6, 4},
      {"top right crop sampled down", {4, 0, 13, 7}, 4, 3},
      {"one column", {12, 2, 13, 9}, 0, 0},
      {"window larger than the crop", {1, 1, 8, 6}, 40, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SlotPicture picture;
    LatestFrameSlot::ConvertCrop({frame, width, height, c.crop, 1}, picture, c.target_width,
                                 c.target_height);
    const int crop_width = c.crop.Width(), crop_height = c.crop.Height();
    ASSERT_EQ(picture.width,
              c.target_width > 0 ? std::min(c.target_width, crop_width) : crop_width);
    ASSERT_EQ(picture.height,
              c.target_height > 0 ? std::min(c.target_height, crop_height) : crop_height);
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        const int column = c.crop.left + x * crop_width / picture.width;
        const int stored_row = height - 1 - (c.crop.top + y * crop_height / picture.height);
        const std::uint8_t* px = &frame[(stored_row * width + column) * 3];
        const std::uint32_t want = 0xFF000000u | px[2] << 16 | px[1] << 8 | px[0];
        ASSERT_EQ(picture.pixels[y * picture.width + x], want) << x << ", " << y;
      }
    }
  }
}

}  // namespace
}  // namespace camera_ui
