// Kit operations that move pixels: turns, rotation, resampling, skew, crop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include "imagekit/ops/remap_rows.h"
#include "imagekit/ximage.h"
#include "test_images.h"

namespace {

using imagekit_test::MaxDifference;
using imagekit_test::Pattern;

// Colour of pixel (x, t) with t counted from the top.
RGBQUAD At(const CxImage& image, long x, long t) {
  // The kit counts rows from the bottom, so t = 0 becomes y = height - 1. The tests below can then
  // state their mappings in top-down coordinates.
  return image.GetPixelColor(x, static_cast<long>(image.GetHeight()) - 1 - t, false);
}

// The reserved byte is left out, so two colours that differ there alone count as the same.
bool Same(RGBQUAD a, RGBQUAD b) {
  return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
}

// Every (x, t) of `turned` equals `source` at the position `where` gives.
template <class Where>
void ExpectMapped(const CxImage& source, const CxImage& turned, Where where) {
  // The loop follows the size of `turned`, so a wrong size is not noticed here and needs its own
  // assertion. A failed ASSERT leaves this helper alone, and the calling test goes on.
  for (long t = 0; t < static_cast<long>(turned.GetHeight()); ++t) {
    for (long x = 0; x < static_cast<long>(turned.GetWidth()); ++x) {
      const auto [sx, st] = where(x, t);
      ASSERT_TRUE(Same(At(turned, x, t), At(source, sx, st))) << x << "," << t;
    }
  }
}

class TurnsAtDepth : public ::testing::TestWithParam<DWORD> {};

TEST_P(TurnsAtDepth, MirrorFlipAndQuarterTurnsMoveEveryPixel) {
  // Five pixels fill neither a whole byte at 1 bit nor whole bytes at 4 bits, so the turns have to
  // move pixels that share a byte and cannot copy bytes.
  const CxImage source = Pattern(5, 3, GetParam());
  const long w = 5, h = 3;

  CxImage m(source);
  ASSERT_TRUE(m.Mirror());
  ExpectMapped(source, m, [&](long x, long t) { return std::pair{w - 1 - x, t}; });

  CxImage f(source);
  ASSERT_TRUE(f.Flip());
  ExpectMapped(source, f, [&](long x, long t) { return std::pair{x, h - 1 - t}; });

  // Counter-clockwise: the top row becomes the left column, read bottom-up.
  CxImage l(source);
  ASSERT_TRUE(l.RotateLeft());
  ASSERT_EQ(l.GetWidth(), 3u);
  ASSERT_EQ(l.GetHeight(), 5u);
  // Destination (0, 0) takes the source's top-right pixel (4, 0), and destination (0, 4) takes its
  // top-left pixel (0, 0).
  ExpectMapped(source, l, [&](long x, long t) { return std::pair{w - 1 - t, x}; });

  CxImage r(source);
  ASSERT_TRUE(r.RotateRight());
  // Clockwise, destination (0, 0) takes source (0, 2), the bottom-left pixel, and the source's
  // left column becomes the top row.
  ExpectMapped(source, r, [&](long x, long t) { return std::pair{t, h - 1 - x}; });
  EXPECT_EQ(r.GetBpp(), GetParam());

  // Into a destination: the source stays.
  CxImage dst;
  CxImage keep(source);
  ASSERT_TRUE(keep.RotateLeft(&dst));
  EXPECT_EQ(MaxDifference(keep, source), 0);
  EXPECT_EQ(MaxDifference(dst, l), 0);
}

INSTANTIATE_TEST_SUITE_P(Depths, TurnsAtDepth, ::testing::Values(1u, 4u, 8u, 24u));

TEST(KitGeometry, AlphaAndSelectionMoveWithThePixels) {
  CxImage image = Pattern(4, 3, 24);
  image.AlphaCreate();
  image.AlphaSet(0, 0, 7);  // bottom-left
  RECT r{0, 0, 0, 0};       // bottom-left pixel selected
  ASSERT_TRUE(image.SelectionAddRect(r));

  CxImage m(image);
  m.Mirror();
  EXPECT_EQ(m.AlphaGet(3, 0), 7);
  EXPECT_TRUE(m.SelectionIsInside(3, 0));
  EXPECT_FALSE(m.SelectionIsInside(0, 0));
  RECT box;
  ASSERT_TRUE(m.SelectionGetBox(box));
  // The box excludes its right and top edges: one selected pixel at x = 3 gives left 3 and right
  // 4. The rectangle passed to SelectionAddRect includes both corners, so the two forms must not
  // be mixed up.
  EXPECT_EQ(box.left, 3);
  EXPECT_EQ(box.right, 4);

  CxImage f(image);
  f.Flip();
  EXPECT_EQ(f.AlphaGet(0, 2), 7);
  ASSERT_TRUE(f.SelectionGetBox(box));
  EXPECT_EQ(box.bottom, 2);
  EXPECT_EQ(box.top, 3);

  CxImage t(image);
  t.RotateRight();  // bottom-left goes to the top-left
  // The turned picture is 3 wide and 4 high, so its top-left pixel is (0, 3).
  EXPECT_EQ(t.AlphaGet(0, 3), 7);
  EXPECT_TRUE(t.SelectionIsInside(0, 3));
  ASSERT_TRUE(t.SelectionGetBox(box));
  EXPECT_EQ(box.bottom, 3);
  EXPECT_EQ(box.top, 4);
}

TEST(KitRotate, RightAnglesAreExactTurnsAndZeroIsTheIdentity) {
  const CxImage source = Pattern(7, 4, 24);
  CxImage left(source);
  left.RotateLeft();
  CxImage r90(source);
  // Positive angles turn counter-clockwise, so 90 and -270 degrees must both equal RotateLeft to
  // the last bit, without resampling losses.
  ASSERT_TRUE(r90.Rotate2(90.0f));
  EXPECT_EQ(MaxDifference(r90, left), 0);
  CxImage r_minus270(source);
  ASSERT_TRUE(r_minus270.Rotate2(-270.0f));
  EXPECT_EQ(MaxDifference(r_minus270, left), 0);

  CxImage half(source);
  ASSERT_TRUE(half.Rotate2(180.0f));
  ExpectMapped(source, half, [](long x, long t) { return std::pair{6 - x, 3 - t}; });

  // Without the shortcut a zero turn still maps every centre onto itself.
  for (InterpolationMethod m : {IM_NEAREST_NEIGHBOUR, IM_BILINEAR, IM_BICUBIC, IM_LANCZOS}) {
    // Zero difference asks each of these methods to return a pixel's own colour at its centre,
    // with no share from the neighbours.
    CxImage zero(source);
    ASSERT_TRUE(zero.Rotate2(0.0f, nullptr, m, OM_BACKGROUND, nullptr, false, false));
    EXPECT_EQ(MaxDifference(zero, source), 0) << m;
  }
}

TEST(KitRotate, SizeOverflowAndKeepSize) {
  const CxImage source = Pattern(100, 50, 24);
  CxImage grown(source);
  ASSERT_TRUE(grown.Rotate2(30.0f));
  // The size is the bounding box of the turned picture rounded to the nearest pixel: 111.6 gives
  // 112, while 93.3 gives 93 and is not rounded up.
  EXPECT_EQ(grown.GetWidth(), 112u);  // 86.6 + 25
  EXPECT_EQ(grown.GetHeight(), 93u);  // 50 + 43.3
  EXPECT_FALSE(grown.AlphaIsValid());
  const RGBQUAD black{0, 0, 0, 0};
  CxImage with_black(source);
  ASSERT_TRUE(with_black.Rotate2(30.0f, nullptr, IM_BILINEAR, OM_BACKGROUND, &black));
  EXPECT_TRUE(Same(with_black.GetPixelColor(0, 0), black));  // a corner outside the picture

  CxImage transparent(source);
  // The source has no alpha plane, so this overflow mode must add one: 0 where no source pixel
  // lies, 255 inside. The default call above must leave the picture without one.
  ASSERT_TRUE(transparent.Rotate2(30.0f, nullptr, IM_BILINEAR, OM_TRANSPARENT));
  ASSERT_TRUE(transparent.AlphaIsValid());
  EXPECT_EQ(transparent.AlphaGet(0, 0), 0);
  EXPECT_EQ(transparent.AlphaGet(56, 46), 255);  // the centre

  CxImage kept(source);
  // The last argument keeps the original 100 x 50, so the parts that turn out of that frame are
  // cut off.
  ASSERT_TRUE(kept.Rotate2(30.0f, nullptr, IM_BICUBIC, OM_REPEAT, nullptr, true, true));
  EXPECT_EQ(kept.GetWidth(), 100u);
  EXPECT_EQ(kept.GetHeight(), 50u);
}

TEST(KitRotate, QuickPathsMatchTheGeneralSampler) {
  // With an alpha plane the rotation samples through GetPixelColorInterpolated;
  // without, a row at a time through the quick paths (vector groups of eight,
  // single pixels at the edges, tiles of 256 columns). The colours must be
  // the same everywhere: inside, across the edges and in the background.
  const RGBQUAD black{0, 0, 0, 0};
  const RGBQUAD teal{90, 120, 10, 0};
  // At 30 degrees the 300 x 70 picture comes out about 295 columns wide (259.8 + 35), more than
  // one tile of 256. The 9 x 5 one at -63.3 degrees is only about 8.5 wide (4.0 + 4.5), so at most
  // one group of eight fits into a row.
  const struct {
    DWORD width, height;
    float degrees;
    InterpolationMethod method;
    const RGBQUAD* background;
  } cases[] = {{40, 30, 17.0f, IM_BILINEAR, nullptr},
               {300, 70, 30.0f, IM_BILINEAR, &black},
               {300, 70, 30.0f, IM_NEAREST_NEIGHBOUR, &black},
               {9, 5, -63.3f, IM_BILINEAR, &teal},
               {9, 5, -63.3f, IM_NEAREST_NEIGHBOUR, nullptr},
               {129, 257, 200.5f, IM_NEAREST_NEIGHBOUR, &teal},
               {129, 257, 0.01f, IM_BILINEAR, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.degrees
                                    << " degrees, method " << c.method);
    CxImage plain = Pattern(c.width, c.height, 24);
    CxImage with_alpha(plain);
    with_alpha.AlphaCreate();
    ASSERT_TRUE(plain.Rotate2(c.degrees, nullptr, c.method, OM_BACKGROUND, c.background));
    ASSERT_TRUE(with_alpha.Rotate2(c.degrees, nullptr, c.method, OM_BACKGROUND, c.background));
    EXPECT_EQ(MaxDifference(plain, with_alpha), 0);
  }
}

// Positions that put the row samplers' groups of eight through each of their
// branches: wholly inside, wholly outside, across an edge, at the exact
// edges and half-pixels, beyond the range the kit clamps to, and not numbers.
std::vector<std::pair<float, float>> RowPositions(float width, float height) {
  // The four blocks hold 64, 72, 256 and 8 positions, each a multiple of eight, so groups counted
  // from the start never mix two blocks. Adding or removing entries shifts the later blocks
  // against the groups.
  std::vector<std::pair<float, float>> at;
  for (int i = 0; i < 64; ++i) {  // inside, at fractions a vector cannot round alike by chance
    // At width 37 the last x is 0.37 + 63 * 35 / 64 = 34.82, so its right neighbour, column 35,
    // still exists. At width 2 x stays at 0.37, and at width 1 it falls from 0.37 to -0.61,
    // leaving the picture.
    at.emplace_back(0.37f + static_cast<float>(i) * (width - 2.0f) / 64.0f,
                    0.11f + static_cast<float>(i % 13) * (height - 2.0f) / 13.0f);
  }
  for (int i = 0; i < 24; ++i) {  // outside on every side
    // The distance starts at 1.5, so at x = -1.5 both columns a bilinear sample would use, -2 and
    // -1, lie outside and no blend with the border arises.
    const float far = 1.5f + static_cast<float>(i);
    at.emplace_back(-far, static_cast<float>(i));
    at.emplace_back(width + far, static_cast<float>(i));
    at.emplace_back(static_cast<float>(i), height + far);
  }
  const float edges[] = {-1.5f,         -1.0f,         -0.5f,        -0.25f,
                         0.0f,          0.5f,          width - 1.5f, width - 1.0f,
                         width - 0.5f,  width - 0.25f, width,        width + 0.5f,
                         height - 1.0f, height - 0.5f, height,       height + 0.75f};
  // The same marks serve as x and as y, so each pairing occurs, corners included, and the width's
  // marks also act as heights and the other way round.
  for (float x : edges) {
    for (float y : edges) {
      at.emplace_back(x, y);
    }
  }
  // A NaN fails every ordered comparison, so a test for "outside" alone would let it pass as
  // inside, and converting a NaN or an infinity to an integer is undefined in C++. Such positions
  // must be sorted out before any conversion.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (auto odd : {std::pair{1e8f, 3.0f}, std::pair{-1e8f, 3.0f}, std::pair{3.0f, 2e9f},
                   std::pair{nan, 1.0f}, std::pair{1.0f, nan}, std::pair{inf, 1.0f},
                   std::pair{1.0f, -inf}, std::pair{9.99e6f, 2.0f}}) {
    at.push_back(odd);
  }
  return at;
}

TEST(RemapRows, VectorAndPortableCodeDecideTheSamePositionsAsTheGeneralSampler) {
  // On a processor with vector instructions the rotation never runs the
  // portable code for whole groups, and elsewhere never the vector code:
  // both are set here beside the general sampler. Widths with and without
  // row padding (the nearest code reads four bytes per pixel).
  const RGBQUAD teal{90, 120, 10, 0};
  // A 24-bit row of 37 pixels has 111 bytes and one byte of padding, while one of 40 has exactly
  // 120 bytes. There the last pixel starts at byte 117, so a four-byte read of it would run past
  // the row.
  const struct {
    DWORD width, height;
    InterpolationMethod method;
  } cases[] = {{37, 23, IM_BILINEAR}, {37, 23, IM_NEAREST_NEIGHBOUR},
               {40, 20, IM_BILINEAR}, {40, 20, IM_NEAREST_NEIGHBOUR},
               {2, 2, IM_BILINEAR},   {1, 1, IM_NEAREST_NEIGHBOUR}};
  using cximage_ops::RowCode;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", method " << c.method);
    const CxImage picture = Pattern(c.width, c.height, 24);
    const cximage_ops::Picture24 source(picture, OM_BACKGROUND, &teal);
    const auto positions = RowPositions(static_cast<float>(c.width), static_cast<float>(c.height));
    const long count = static_cast<long>(positions.size());
    std::vector<float> xs, ys;
    for (const auto& [x, y] : positions) {
      xs.push_back(x);
      ys.push_back(y);
    }
    const auto sample = [&](RowCode code, std::vector<BYTE>& dst, std::vector<long>& rest) {
      // The filler 0xEE makes the bytes of undecided positions predictable, so the two runs can be
      // compared as whole buffers. `rest` has room for `count` indices because a sampler may leave
      // every position undecided. The return value says how many it wrote, and the list is cut to
      // that.
      dst.assign(static_cast<size_t>(count) * 3, 0xEE);
      rest.assign(static_cast<size_t>(count), -1);
      const long left = c.method == IM_BILINEAR
                            ? cximage_ops::SampleBilinearRow(source, xs.data(), ys.data(), count,
                                                             dst.data(), rest.data(), code)
                            : cximage_ops::SampleNearestRow(source, xs.data(), ys.data(), count,
                                                            dst.data(), rest.data(), code);
      rest.resize(static_cast<size_t>(left));
    };
    std::vector<BYTE> fastest, portable;
    std::vector<long> fastest_rest, portable_rest;
    sample(RowCode::kFastest, fastest, fastest_rest);
    sample(RowCode::kPortable, portable, portable_rest);
    // The lists must agree in order as well as in content. If one code decided a position that the
    // other left over, the colour would depend on the processor.
    EXPECT_EQ(fastest_rest, portable_rest);
    EXPECT_EQ(fastest, portable);
    for (long i = 0; i < count; ++i) {
      // The row code gave no colour for the positions listed in `rest`, so their bytes are still
      // filler and have nothing to compare. The rotation has to sample such positions one by one.
      if (std::find(portable_rest.begin(), portable_rest.end(), i) != portable_rest.end()) {
        continue;
      }
      const RGBQUAD want =
          picture.GetPixelColorInterpolated(xs[i], ys[i], c.method, OM_BACKGROUND, &teal);
      // The samplers write three bytes per position in the order blue, green, red. Checking the
      // portable result is enough, since the fastest one was compared with it above.
      const BYTE* got = portable.data() + i * 3;
      EXPECT_TRUE(got[0] == want.rgbBlue && got[1] == want.rgbGreen && got[2] == want.rgbRed)
          << "position " << xs[i] << ", " << ys[i];
    }
  }
}

TEST(KitRotate, PalettePicturesStayPalettedOnlyWithNearestNeighbour) {
  const CxImage source = Pattern(20, 10, 8);
  CxImage nearest(source);
  // Nearest neighbour copies whole pixels, so the palette indices stay valid. Bilinear blends
  // colours that the palette may not hold, so the result below must have 24 bits.
  ASSERT_TRUE(nearest.Rotate2(33.0f, nullptr, IM_NEAREST_NEIGHBOUR, OM_REPEAT));
  EXPECT_EQ(nearest.GetBpp(), 8);
  CxImage bilinear(source);
  ASSERT_TRUE(bilinear.Rotate2(33.0f, nullptr, IM_BILINEAR, OM_REPEAT));
  EXPECT_EQ(bilinear.GetBpp(), 24);
}

TEST(KitCrop, CutsRowsCountedFromTheTopWithAlphaAndSelection) {
  CxImage source = Pattern(6, 5, 24);
  source.AlphaCreate();
  source.AlphaSet(2, 3, 9);  // (2, top row 1)
  CxImage cut(source);
  // The arguments are left, top, right and bottom, counted from the top with right and bottom
  // excluded: 4 - 1 = 3 columns and 3 - 1 = 2 rows.
  ASSERT_TRUE(cut.Crop(1, 1, 4, 3));
  ASSERT_EQ(cut.GetWidth(), 3u);
  ASSERT_EQ(cut.GetHeight(), 2u);
  ExpectMapped(source, cut, [](long x, long t) { return std::pair{x + 1, t + 1}; });
  // The marked pixel was at column 2, top row 1. The cut moves it to column 1, top row 0, which is
  // y = 1 in a picture two rows high.
  EXPECT_EQ(cut.AlphaGet(1, 1), 9);

  CxImage clipped(source);
  // A rectangle reaching outside is clipped to the picture: columns 0 to 2 and rows 0 to 5 remain.
  ASSERT_TRUE(clipped.Crop(RECT{-5, -5, 2, 100}));
  EXPECT_EQ(clipped.GetWidth(), 2u);
  EXPECT_EQ(clipped.GetHeight(), 5u);

  CxImage empty(source);
  // Left equals right, so nothing would be left. The call must fail and leave the picture as it
  // was.
  EXPECT_FALSE(empty.Crop(3, 3, 3, 4));
  EXPECT_EQ(MaxDifference(empty, source), 0);

  CxImage bits = Pattern(13, 4, 1);
  CxImage bits_cut(bits);
  // The cut starts at bit 3 and is 9 bits wide, so the bits have to be shifted across byte
  // borders.
  ASSERT_TRUE(bits_cut.Crop(3, 0, 12, 2));
  ExpectMapped(bits, bits_cut, [](long x, long t) { return std::pair{x + 3, t}; });
}

TEST(KitCrop, RotatedRectangle) {
  const CxImage source = Pattern(8, 6, 24);
  CxImage straight(source);
  // This call takes a corner, a width and a height where Crop takes two corners: 2 + 4 = 6 and 1 +
  // 3 = 4 give the matching Crop below.
  ASSERT_TRUE(straight.CropRotatedRectangle(2, 1, 4, 3, 0.0f));
  CxImage cut(source);
  cut.Crop(2, 1, 6, 4);
  EXPECT_EQ(MaxDifference(straight, cut), 0);

  // A quarter turn: the top edge runs down the picture from the corner, the
  // other edge to the left.
  CxImage turned(source);
  ASSERT_TRUE(turned.CropRotatedRectangle(5, 0, 3, 2, static_cast<float>(std::numbers::pi / 2)));
  ASSERT_EQ(turned.GetWidth(), 3u);
  ASSERT_EQ(turned.GetHeight(), 2u);
  // Result pixel (2, 1), for example, comes from source (4, 2): u steps down the picture and v
  // steps to the left.
  ExpectMapped(source, turned, [](long u, long v) { return std::pair{5 - v, u}; });
}

TEST(KitResample, NearestPixelIsExact) {
  const CxImage source = Pattern(4, 2, 24);
  CxImage doubled(source);
  ASSERT_TRUE(doubled.Resample(8, 4, 1));
  ExpectMapped(source, doubled, [](long x, long t) { return std::pair{x / 2, t / 2}; });

  CxImage halved(source);
  // The single destination row follows the same rule: its centre falls on kit row (0 + 0.5) * 2 =
  // 1, the upper of two, so t = 0 maps to t = 0.
  ASSERT_TRUE(halved.Resample(2, 1, 1));
  // Centre of destination pixel x lies on source 2x + 1.
  ExpectMapped(source, halved, [](long x, long t) { return std::pair{2 * x + 1, t}; });

  CxImage palette = Pattern(4, 2, 4);
  // Picking the nearest pixel creates no new colours, so the palette and its 4 bits remain.
  ASSERT_TRUE(palette.Resample(12, 6, 1));
  EXPECT_EQ(palette.GetBpp(), 4);
  EXPECT_FALSE(palette.Resample(0, 6, 1));
}

TEST(KitResample, CornerBilinearInterpolatesBetweenColumns) {
  CxImage ramp(2, 1, 24);
  ramp.SetPixelColor(0, 0, RGBQUAD{0, 0, 0, 0});
  ramp.SetPixelColor(1, 0, RGBQUAD{200, 100, 40, 0});
  // Mode 0 places pixel x at x * 2 / 4 without the half-pixel shift of mode 1. Position 0.5 gives
  // the mean (0 + 200) / 2 = 100.
  ASSERT_TRUE(ramp.Resample(4, 1, 0));
  // Positions 0, 0.5, 1, 1.5 (the last repeats the edge).
  const BYTE blue[4] = {0, 100, 200, 200};
  for (long x = 0; x < 4; ++x) {
    EXPECT_EQ(ramp.GetPixelColor(x, 0).rgbBlue, blue[x]) << x;
  }
  EXPECT_EQ(ramp.GetPixelColor(1, 0).rgbGreen, 50);
}

TEST(KitResample, FilteredResamplingKeepsFlatPicturesFlat) {
  for (InterpolationMethod m :
       {IM_BILINEAR, IM_BSPLINE, IM_BICUBIC, IM_BICUBIC2, IM_LANCZOS, IM_HERMITE, IM_BOX}) {
    // The sizes enlarge both ways, shrink both ways, and widen while lowering, so each direction
    // needs its own scale.
    for (auto [nw, nh] : {std::pair{37L, 23L}, std::pair{7L, 5L}, std::pair{90L, 11L}}) {
      CxImage flat(20, 15, 24);
      flat.Clear(0);
      for (long y = 0; y < 15; ++y)
        for (long x = 0; x < 20; ++x)
          flat.SetPixelColor(x, y, RGBQUAD{17, 130, 251, 0});
      // A flat picture stays flat only if the weights for each pixel add up to exactly one after
      // rounding. Repeating the edges is needed too, as a background colour would tint the border.
      ASSERT_TRUE(flat.Resample2(nw, nh, m, OM_REPEAT));
      for (long y = 0; y < nh; ++y)
        for (long x = 0; x < nw; ++x)
          ASSERT_TRUE(Same(flat.GetPixelColor(x, y), RGBQUAD{17, 130, 251, 0}))
              << m << " " << nw << "x" << nh << " at " << x << "," << y;
    }
  }
}

TEST(KitResample, ShrinkingAveragesUnlessAveragingIsOff) {
  // Columns alternate black and white: halving with averaging gives the mean
  // grey, while plain interpolation at the new centres keeps far more contrast.
  CxImage stripes(64, 8, 24);
  for (long y = 0; y < 8; ++y)
    for (long x = 0; x < 64; ++x) {
      const BYTE v = (x % 2) ? 255 : 0;
      stripes.SetPixelColor(x, y, RGBQUAD{v, v, v, 0});
    }
  CxImage averaged(stripes);
  ASSERT_TRUE(averaged.Resample2(32, 8, IM_BICUBIC2, OM_REPEAT));
  // The outer four columns are left out, because the repeated border upsets the even mix of black
  // and white there.
  for (long x = 4; x < 28; ++x) {
    EXPECT_NEAR(averaged.GetPixelColor(x, 4).rgbRed, 128, 2) << x;
  }
  CxImage sampled(stripes);
  // The last argument turns averaging off. The new centre (x + 0.5) * 4 = 4x + 2 is the boundary
  // between white column 4x + 1 and black column 4x + 2, so the black result also fixes which side
  // wins.
  ASSERT_TRUE(sampled.Resample2(16, 8, IM_BOX, OM_REPEAT, nullptr, true));
  // Box without averaging picks one source column (4x + 2, black) per pixel.
  for (long x = 2; x < 14; ++x) {
    EXPECT_EQ(sampled.GetPixelColor(x, 4).rgbRed, 0) << x;
  }
}

TEST(KitResample, BackgroundOverflowBlendsTheReplacementColourAtTheEdge) {
  CxImage white(10, 10, 24);
  for (long y = 0; y < 10; ++y)
    for (long x = 0; x < 10; ++x)
      white.SetPixelColor(x, y, RGBQUAD{255, 255, 255, 0});
  CxImage edged(white);
  const RGBQUAD black{0, 0, 0, 0};
  // The background is set after `edged` was copied and no replacement colour is passed below, so
  // the overflow must take the picture's own background.
  white.SetBkgndColor(black);
  ASSERT_TRUE(white.Resample2(20, 20, IM_BICUBIC2, OM_BACKGROUND));
  // Column 0 has its centre at source position -0.25, so the kernel reaches outside and mixes in
  // black. Column 10 lies far enough inside to stay pure white.
  EXPECT_LT(white.GetPixelColor(0, 10).rgbRed, 255);
  EXPECT_EQ(white.GetPixelColor(10, 10).rgbRed, 255);
  ASSERT_TRUE(edged.Resample2(20, 20, IM_BICUBIC2, OM_REPEAT));
  EXPECT_EQ(edged.GetPixelColor(0, 10).rgbRed, 255);
}

TEST(KitResample, AlphaPlaneIsResampledWithThePixels) {
  CxImage image = Pattern(12, 8, 24);
  image.AlphaCreate();
  for (long y = 0; y < 8; ++y)
    for (long x = 0; x < 12; ++x)
      image.AlphaSet(x, y, x < 6 ? 40 : 200);
  CxImage filtered(image);
  ASSERT_TRUE(filtered.Resample2(24, 16, IM_BICUBIC2, OM_REPEAT));
  ASSERT_TRUE(filtered.AlphaIsValid());
  // In the doubled picture the step from 40 to 200 lies at column 12. Columns 1 and 22 are beyond
  // the kernel's reach from it, so the values must be exact.
  EXPECT_EQ(filtered.AlphaGet(1, 5), 40);
  EXPECT_EQ(filtered.AlphaGet(22, 5), 200);
  CxImage corner(image);
  ASSERT_TRUE(corner.Resample(6, 4, 0));
  EXPECT_EQ(corner.AlphaGet(0, 0), 40);
  EXPECT_EQ(corner.AlphaGet(5, 3), 200);
  CxImage nearest(image);
  ASSERT_TRUE(nearest.Resample(24, 4, 1));
  // Columns 11 and 12 come from source columns 5 and 6, the two sides of the step, so a shift by
  // one pixel would be caught.
  EXPECT_EQ(nearest.AlphaGet(11, 0), 40);
  EXPECT_EQ(nearest.AlphaGet(12, 0), 200);

  // Transparent overflow: the outside counts as alpha 0 at the edges.
  CxImage plain = Pattern(12, 8, 24);
  ASSERT_TRUE(plain.Resample2(24, 16, IM_BICUBIC2, OM_TRANSPARENT));
  ASSERT_TRUE(plain.AlphaIsValid());
  EXPECT_LT(plain.AlphaGet(0, 8), 255);
  EXPECT_EQ(plain.AlphaGet(12, 8), 255);
}

TEST(KitSkew, ZeroGainIsTheIdentityAndAGainShiftsRows) {
  const CxImage source = Pattern(9, 4, 24);
  CxImage same(source);
  // Interpolation is on here, so the identity also shows that sampling at exact pixel positions
  // changes nothing.
  ASSERT_TRUE(same.Skew(0.0f, 0.0f, 0, 0, true));
  EXPECT_EQ(MaxDifference(same, source), 0);

  CxImage shifted(source);
  ASSERT_TRUE(shifted.Skew(1.0f, 0.0f, 0, 0, false));
  // Kit row y reads the source y columns further right.
  for (long y = 0; y < 4; ++y) {
    // Where x + y reaches 9 the source position lies outside the picture, so those pixels are not
    // compared: in row 3 the check stops after x = 5.
    for (long x = 0; x + y < 9; ++x) {
      ASSERT_TRUE(Same(shifted.GetPixelColor(x, y), source.GetPixelColor(x + y, y)));
    }
  }
}

}  // namespace
