// The document commands' logic without windows: the enable rules, the zoom
// steps and the zoom box, Crop's rectangle and box, the ellipse transform,
// Create from lightness, the palette's apply modes and the JPEG round trip.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "imaging/core/command_ids.h"
#include "imaging/core/command_rules.h"
#include "imaging/core/direct_operations.h"
#include "imaging/core/zoom_steps.h"
#include "tests/imagekit/test_images.h"

namespace imaging {
namespace {

namespace id = command;

using imagekit_test::Bytes;

TEST(CommandRules, EachRuleByTheFactsItReads) {
  // The base for the table: an image that is present and not busy, everything else at its default.
  // Entries that expect `image` to be refused therefore also pin those defaults, such as no
  // selection and no transparent index.
  DocumentFacts image;
  image.has_image = true;
  DocumentFacts busy = image;
  busy.busy = true;
  // Changes one fact in a copy of `image`, so a case differs from the base only in what its lambda
  // sets and cases cannot affect each other.
  const auto with = [&](auto change) {
    DocumentFacts f = image;
    change(f);
    return f;
  };
  // The zoom limits themselves are refused: 16 for in, 0.25 for out, while 0.26 may still go out.
  // Transparent index 0 counts as set. An alpha palette does not satisfy kAlpha, but either kind
  // satisfies kAlphaOrPalette. kNormalViewing looks at the zoom even when there is no image.
  struct Case {
    CommandRule rule;
    DocumentFacts facts;
    bool enabled;
  } cases[] = {
      {CommandRule::kImage, image, true},
      {CommandRule::kImage, busy, false},
      {CommandRule::kImage, {}, false},
      {CommandRule::kCrop, image, false},
      {CommandRule::kCrop, with([](auto& f) { f.selection_valid = true; }), true},
      {CommandRule::kTransparentIndex, image, false},
      {CommandRule::kTransparentIndex, with([](auto& f) { f.trans_index = 0; }), true},
      {CommandRule::kAlpha, with([](auto& f) { f.alpha_valid = true; }), true},
      {CommandRule::kAlpha, with([](auto& f) { f.alpha_palette_valid = true; }), false},
      {CommandRule::kAlphaPalette, with([](auto& f) { f.alpha_palette_valid = true; }), true},
      {CommandRule::kAlphaOrPalette, with([](auto& f) { f.alpha_palette_valid = true; }), true},
      {CommandRule::kAlphaOrPalette, with([](auto& f) { f.alpha_valid = true; }), true},
      {CommandRule::kAlphaOrPalette, image, false},
      {CommandRule::kPaletteColours, image, false},
      {CommandRule::kPaletteColours, with([](auto& f) { f.num_colors = 2; }), true},
      // The view rules stay live while busy.
      {CommandRule::kZoomIn, busy, true},
      {CommandRule::kZoomIn, with([](auto& f) { f.zoom = 16.0f; }), false},
      {CommandRule::kZoomIn, with([](auto& f) { f.stretch = true; }), false},
      {CommandRule::kZoomOut, with([](auto& f) { f.zoom = 0.25f; }), false},
      {CommandRule::kZoomOut, with([](auto& f) { f.zoom = 0.26f; }), true},
      {CommandRule::kNormalViewing, image, false},
      {CommandRule::kNormalViewing, with([](auto& f) { f.zoom = 2.0f; }), true},
      {CommandRule::kNormalViewing, DocumentFacts{.zoom = 2.0f}, true},
      {CommandRule::kLiveImage, busy, true},
      {CommandRule::kLiveImage, {}, false},
      {CommandRule::kAlways, {}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RuleAllows(c.rule, c.facts), c.enabled) << static_cast<int>(c.rule);
  EXPECT_EQ(RuleOf(id::kOptions), CommandRule::kImage);
  EXPECT_EQ(RuleOf(id::kAlphaSplit), CommandRule::kAlpha);
  EXPECT_EQ(RuleOf(id::kDel), CommandRule::kAlways);
  // An id without a rule gives no value, which callers can tell apart from kAlways.
  EXPECT_FALSE(RuleOf(33003).has_value());
}

TEST(ZoomSteps, InAndOut) {
  // A zoom between two steps goes to the neighbouring step: 0.3 goes in to 0.5 and out to 0.25.
  // From a step itself the move is to the next one, so 1.0 gives 1.5 and 0.75. Above the range, 20
  // can only come back to 16. No value means that there is no step to take.
  struct Case {
    float from;
    std::optional<float> in;
    std::optional<float> out;
  } cases[] = {
      {0.3f, 0.5f, 0.25f},  {3.0f, 4.0f, 2.0f},           {16.0f, std::nullopt, 8.0f},
      {0.1f, 0.25f, 0.25f}, {20.0f, std::nullopt, 16.0f}, {0.0625f, 0.25f, std::nullopt},
      {1.0f, 1.5f, 0.75f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZoomInStep(c.from), c.in) << c.from;
    EXPECT_EQ(ZoomOutStep(c.from), c.out) << c.from;
  }
  // The number is padded to four places, so each of these texts is six characters long.
  EXPECT_EQ(ZoomStepText(1.5f), " 150 %");
  EXPECT_EQ(ZoomStepText(0.25f), "  25 %");
  EXPECT_EQ(ZoomStepText(16.0f), "1600 %");
}

TEST(ZoomSteps, TheZoomBoxText) {
  // Digits with an optional percent sign after them; spaces are accepted around the number but not
  // inside it. The value is clamped to 25..1600, so 5 gives 25 and 2000 gives 1600. Text without
  // digits, empty or a lone "%", gives the minimum, while a sign, a decimal point or anything
  // after the "%" is refused. Thirty nines must reach the upper limit without overflowing on the
  // way.
  struct Case {
    std::string text;
    std::optional<int> percent;
  } cases[] = {
      {"75%", 75},
      {"5", 25},
      {"2000", 1600},
      {"1%0", std::nullopt},
      {"1.5", std::nullopt},
      {" 150% ", 150},
      {"", 25},
      {"-5", std::nullopt},
      {std::string(30, '9'), 1600},
      {"%", 25},
      {"%5", std::nullopt},
      {"5%%", std::nullopt},
      // What Zoom In and Out write into the box.
      {" 150 %", 150},
      {"1 50", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParseZoomBox(c.text), c.percent) << '"' << c.text << '"';
}

// Builds a closed polygon: the four corners in the given order, then the first again as fifth
// point. `count` serves as the write position in the loop and is then set to 5. Pass exactly four
// corners, because the closing point is written to slot 4 whatever the list's length.
SelectionPolygon Rectangle(std::initializer_list<POINT> corners) {
  SelectionPolygon selection;
  for (const POINT& p : corners)
    selection.points[static_cast<std::size_t>(selection.count++)] = p;
  selection.points[4] = selection.points[0];
  selection.count = 5;
  selection.rectangle = true;
  return selection;
}

TEST(Crop, TheTopCornerOfARotatedRectangle) {
  // x and y are the topmost corner T. The width is the distance from T to the next point and the
  // height the distance to the previous one, wrapping round the list. In the turned case both are
  // sqrt(20 * 20 + 20 * 20) = 28.28, cut to 28. With the doubled point, T is the second copy: the
  // next point is 25 away and the previous one 0.
  struct Case {
    SelectionPolygon selection;
    long x, y, width, height;
  } cases[] = {
      // Two upper corners on one row: the one with the smaller x.
      {Rectangle({{10, 5}, {30, 5}, {30, 20}, {10, 20}}), 10, 5, 20, 15},
      {Rectangle({{30, 5}, {30, 20}, {10, 20}, {10, 5}}), 10, 5, 20, 15},
      // Two identical points: the later one.
      {Rectangle({{10, 5}, {10, 5}, {30, 20}, {10, 20}}), 10, 5, 25, 0},
      // Turned: T (20, 0), N (40, 20) after it, P (0, 20) before it.
      {Rectangle({{20, 0}, {40, 20}, {20, 40}, {0, 20}}), 20, 0, 28, 28},
  };
  for (const Case& c : cases) {
    const std::optional<RotatedCrop> crop = RotatedCropOf(c.selection);
    ASSERT_TRUE(crop.has_value());
    EXPECT_EQ(std::make_tuple(crop->top_x, crop->top_y, crop->width, crop->height),
              std::make_tuple(c.x, c.y, c.width, c.height));
  }
  // The angle is that of the edge from T to the next point: 20 across and 20 down is 45 degrees.
  // An upright rectangle gives 0.
  EXPECT_FLOAT_EQ(RotatedCropOf(cases[3].selection)->angle, static_cast<float>(M_PI / 4));
  EXPECT_FLOAT_EQ(RotatedCropOf(cases[0].selection)->angle, 0.0f);

  CxImage picture = imagekit_test::Pattern(50, 40, 24);
  CxImage theirs(picture);
  bool cropped = false;
  ASSERT_TRUE(CropToSelection(picture, cases[0].selection, cropped));
  EXPECT_TRUE(cropped);
  // The kit's own crop, given the numbers from the first table entry, must produce the same bytes
  // as the command.
  ASSERT_TRUE(theirs.CropRotatedRectangle(10, 5, 20, 15, 0.0f));
  EXPECT_EQ(Bytes(picture), Bytes(theirs));
}

TEST(Crop, TheSelectionBoxIsCutExactly) {
  CxImage picture = imagekit_test::Pattern(20, 100, 24);
  // Kit rows 5 (bottom) to 14 (top), columns 2 to 7.
  picture.SelectionCreate();
  // The RECT counts rows from the bottom, so its top, 14, is larger than its bottom, 5. Both ends
  // belong to the selection.
  picture.SelectionAddRect(RECT{2, 14, 7, 5});
  RECT box{};
  ASSERT_TRUE(picture.SelectionGetBox(box));
  // Turns the inclusive box counted from the bottom into one counted from the top with exclusive
  // right and bottom: top 100 - 1 - 14 = 85, bottom 100 - 5 = 95, right 7 + 1 = 8. That leaves 6
  // by 10 pixels.
  const RECT from_top = CropBoxFromSelection(box, 100);
  EXPECT_EQ(std::make_tuple(from_top.left, from_top.top, from_top.right, from_top.bottom),
            std::make_tuple(2, 85, 8, 95));

  // CropToSelection works in place, so the source pixels have to be kept for the comparison below.
  const CxImage original(picture);
  SelectionPolygon free_shape;  // not a rectangle: the mask's box
  bool cropped = false;
  ASSERT_TRUE(CropToSelection(picture, free_shape, cropped));
  EXPECT_TRUE(cropped);
  ASSERT_EQ(picture.GetWidth(), 6u);
  ASSERT_EQ(picture.GetHeight(), 10u);
  for (long y = 0; y < 10; ++y) {
    for (long x = 0; x < 6; ++x) {
      const RGBQUAD a = picture.GetPixelColor(x, y, false);
      // Pixel (0, 0) of the crop is column 2, row 5 of the original, both counted from the bottom
      // left.
      const RGBQUAD b = original.GetPixelColor(x + 2, y + 5, false);
      ASSERT_EQ(std::make_tuple(a.rgbRed, a.rgbGreen, a.rgbBlue),
                std::make_tuple(b.rgbRed, b.rgbGreen, b.rgbBlue))
          << x << "," << y;
    }
  }
}

TEST(EllipseTransform, PointsMoveOutToTheSquare) {
  // A point is stretched along its ray by its length over its larger coordinate: (3, 4) has length
  // 5, so the factor is 5 / 4 and the result (3.75, 5). On the axes the factor is 1. The origin
  // has no larger coordinate to divide by and must stay where it is.
  struct Case {
    float u, v, u2, v2;
  } cases[] = {
      {0, 0, 0, 0}, {3, 4, 3.75f, 5}, {-4, 3, -5, 3.75f}, {0, -2, 0, -2}, {2, 0, 2, 0},
  };
  for (const Case& c : cases) {
    float u = c.u;
    float v = c.v;
    // Both arguments are read and overwritten, hence the copies of the table's values.
    MapCircleToSquare(u, v);
    EXPECT_FLOAT_EQ(u, c.u2);
    EXPECT_FLOAT_EQ(v, c.v2);
  }
}

TEST(EllipseTransform, TheCornersTakeTheBackground) {
  CxImage picture(20, 10, 24);
  picture.Clear(90);
  // RGBQUAD starts with blue, so this is pure red, easy to tell from the grey 90 of the picture.
  picture.SetBkgndColor(RGBQUAD{0, 0, 255, 0});
  picture.AlphaCreate();
  // Created only to show that the result comes without a selection, while the alpha layer above is
  // carried over.
  picture.SelectionCreate();
  CxImage result;
  ASSERT_TRUE(EllipseTransform(picture, result));
  EXPECT_EQ(result.GetWidth(), 20u);
  EXPECT_EQ(result.GetBpp(), 24);
  EXPECT_TRUE(result.AlphaIsValid());
  EXPECT_FALSE(result.SelectionIsValid());
  const RGBQUAD corner = result.GetPixelColor(0, 0, false);
  // The centre maps onto itself and keeps the picture's grey, whereas the corner is moved outside
  // the picture and has no source pixel.
  const RGBQUAD centre = result.GetPixelColor(10, 5, false);
  EXPECT_EQ(std::make_tuple(corner.rgbRed, corner.rgbGreen, corner.rgbBlue),
            std::make_tuple(255, 0, 0));
  EXPECT_EQ(std::make_tuple(centre.rgbRed, centre.rgbGreen, centre.rgbBlue),
            std::make_tuple(90, 90, 90));
}

TEST(CreateFromLightness, DarkIsOpaqueAndLightIsClear) {
  CxImage picture(3, 1, 24);
  picture.SetPixelColor(0, 0, RGBQUAD{0, 0, 0, 0});
  picture.SetPixelColor(1, 0, RGBQUAD{255, 255, 255, 0});
  picture.SetPixelColor(2, 0, RGBQUAD{100, 100, 100, 0});
  // Taken before the call, to show that only the alpha changes and the colours stay as they are.
  const std::vector<BYTE> pixels = Bytes(picture);
  ASSERT_TRUE(CreateFromLightness(picture));
  EXPECT_EQ(picture.AlphaGet(0, 0), 255);
  EXPECT_EQ(picture.AlphaGet(1, 0), 0);
  // Alpha is 255 less the lightness: 255 - 100 = 155.
  EXPECT_EQ(picture.AlphaGet(2, 0), 155);
  EXPECT_EQ(Bytes(picture), pixels);
}

TEST(ApplyPalette, TheThreeModes) {
  const CxImage picture = imagekit_test::Pattern(8, 6, 4);
  std::vector<RGBQUAD> edited(16);
  // Entry i has blue and green at i * 16 and no red, so entry 5 is recognisable by its blue of 80.
  for (BYTE i = 0; i < 16; ++i)
    edited[i] = RGBQUAD{static_cast<BYTE>(i * 16), static_cast<BYTE>(i * 16), 0, 0};

  CxImage kept(picture);
  // Mode 1 swaps the palette under unchanged indices, so the pixels change colour.
  ASSERT_TRUE(ApplyPalette(kept, edited, 1));
  EXPECT_EQ(kept.GetPixelIndex(3, 2), picture.GetPixelIndex(3, 2));
  EXPECT_EQ(kept.GetPaletteColor(5).rgbBlue, 80);

  // Mode 2: still 4 bits, each pixel on the edited entry nearest its colour.
  CxImage mapped(picture);
  ASSERT_TRUE(ApplyPalette(mapped, edited, 2));
  EXPECT_EQ(mapped.GetBpp(), 4);
  for (long y = 0; y < 6; ++y) {
    for (long x = 0; x < 8; ++x) {
      const RGBQUAD old = picture.GetPixelColor(x, y, false);
      long best = -1;
      long best_distance = 0;
      for (long i = 0; i < 16; ++i) {
        const long db = old.rgbBlue - edited[i].rgbBlue;
        const long dg = old.rgbGreen - edited[i].rgbGreen;
        const long dr = old.rgbRed - edited[i].rgbRed;
        const long d = db * db + dg * dg + dr * dr;
        // The strict comparison keeps the lowest index when two entries are equally near, and
        // ApplyPalette has to settle ties the same way.
        if (best < 0 || d < best_distance) {
          best = i;
          best_distance = d;
        }
      }
      EXPECT_EQ(mapped.GetPixelIndex(x, y), best) << x << "," << y;
    }
  }
  CxImage diffused(picture);
  ASSERT_TRUE(ApplyPalette(diffused, edited, 3));
  EXPECT_EQ(diffused.GetBpp(), 4);

  CxImage untouched(picture);
  // A mode outside 1 to 3 reports success and leaves the picture alone.
  EXPECT_TRUE(ApplyPalette(untouched, edited, 4));
  EXPECT_EQ(Bytes(untouched), Bytes(picture));
}

TEST(JpegRoundTrip, AColourPaletteBecomes24BitsAndGreyStaysGrey) {
  CxImage colours = imagekit_test::Pattern(32, 24, 8);
  // Set so that the -1 expected of the result shows the index being dropped.
  colours.SetTransIndex(3);
  CxImage result;
  std::int64_t size = 0;
  ASSERT_TRUE(JpegRoundTrip(colours, 50, 0, result, size)) << result.GetLastError();
  EXPECT_EQ(result.GetBpp(), 24);
  EXPECT_EQ(result.GetTransIndex(), -1);
  // Repeats the preparation by hand: 24 bits, no transparent index, the same quality. The reported
  // size must be the length of that encoding.
  CxImage direct(colours);
  direct.IncreaseBpp(24);
  direct.SetTransIndex(-1);
  direct.SetJpegQuality(50);
  EXPECT_EQ(size, static_cast<std::int64_t>(imagekit_test::EncodeToBytes(direct, 3).size()));

  CxImage grey(16, 16, 8);
  grey.Clear(77);
  ASSERT_TRUE(JpegRoundTrip(grey, 90, 0, result, size));
  EXPECT_EQ(result.GetBpp(), 8);

  // Neither JPEG nor JPEG 2000: the kit says why.
  EXPECT_FALSE(JpegRoundTrip(grey, 90, 2, result, size));
  // The error text is left in `result`, so callers read the reason there and not from the source
  // picture.
  EXPECT_STRNE(result.GetLastError(), "");
}

}  // namespace
}  // namespace imaging
