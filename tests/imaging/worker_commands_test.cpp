// The worker commands: each id runs the kit call it names, Rotate's and
// Resample's choice tables, and the requests the dialogs' values become.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>

#include "imaging/algorithms/dialog_values.h"
#include "imaging/core/algorithm_commands.h"
#include "imaging/core/command_ids.h"
#include "imaging/core/histogram_commands.h"
#include "imaging/core/kit_commands.h"
#include "imaging/core/worker_commands.h"
#include "tests/imagekit/test_images.h"

namespace imaging {
namespace {

namespace id = command;

using imagekit_test::Bytes;

// Looks the command up in the tables and runs it on the image in place, handing it its own id
// along with the parameters, which are all zero when left out. An id without an operation records
// a failure and gives false instead of calling through null, so a loop over many commands carries
// on to its next case.
bool RunCommand(const DocumentTables& tables, UINT command, CxImage& image,
                OperationParams p = {}) {
  const ImageOperation* operation = tables.Operation(command);
  EXPECT_NE(operation, nullptr) << command;
  return operation != nullptr && (*operation)(image, {command, p});
}

// Holds only the kit and the parameterised operations. A test that needs the algorithm or
// histogram operations adds them to the tables itself.
DocumentTables KitTables() {
  DocumentTables tables;
  AddKitOperations(tables);
  AddParameterisedOperations(tables);
  return tables;
}

// Runs each command on one copy of a picture and the direct kit call on another, then compares
// result, width and bytes. The kit itself is the reference, so no expected pixels are written down
// here.
TEST(WorkerCommands, EachKitCommandRunsTheKitCallItNames) {
  // The weights of the first five kernels add up to the divisor their case passes: 9, 16, 16, 52
  // and 15 - 8 = 7. A flat area away from the border therefore keeps its level. The weights of
  // kEdge and kEmboss add up to 0, so there a flat area becomes the offset, 255 or 127.
  static constexpr long kBlur[] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  static constexpr long kSoften[] = {1, 1, 1, 1, 8, 1, 1, 1, 1};
  static constexpr long kGauss3[] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
  static constexpr long kGauss5[] = {0, 1, 2, 1, 0, 1, 3, 4, 3, 1, 2, 4, 8,
                                     4, 2, 1, 3, 4, 3, 1, 0, 1, 2, 1, 0};
  static constexpr long kSharpen[] = {-1, -1, -1, -1, 15, -1, -1, -1, -1};
  static constexpr long kEdge[] = {-1, -1, -1, -1, 8, -1, -1, -1, -1};
  static constexpr long kEmboss[] = {0, 0, -1, 0, 0, 0, 1, 0, 0};
  struct Case {
    UINT command;
    OperationParams params;
    // The direct call the command must equal, with its parameters already in the kit's own units:
    // 250 in the request stands beside 0.25f here.
    std::function<bool(CxImage&)> kit;
  } cases[] = {
      {id::kMirror, {}, [](CxImage& i) { return i.Mirror(); }},
      {id::kFlip, {}, [](CxImage& i) { return i.Flip(); }},
      {id::kNegative, {}, [](CxImage& i) { return i.Negative(); }},
      {id::kGrayScale, {}, [](CxImage& i) { return i.GrayScale(); }},
      {id::kRotateLeft, {}, [](CxImage& i) { return i.RotateLeft(); }},
      {id::kRotateRight, {}, [](CxImage& i) { return i.RotateRight(); }},
      {id::kSkew,
       {250, -120, 3, 2, 1},
       [](CxImage& i) { return i.Skew(0.25f, -0.12f, 3, 2, true); }},
      {id::kSkew, {100, 0, 0, 0, 0}, [](CxImage& i) { return i.Skew(0.1f, 0.0f, 0, 0, false); }},
      {id::kIncreaseBpp, {24}, [](CxImage& i) { return i.IncreaseBpp(24); }},
      {id::kDither, {3}, [](CxImage& i) { return i.Dither(3); }},
      {id::kThreshold, {77}, [](CxImage& i) { return i.Threshold(77); }},
      {id::kBlur, {}, [](CxImage& i) { return i.Filter(kBlur, 3, 9, 0); }},
      {id::kSoften, {}, [](CxImage& i) { return i.Filter(kSoften, 3, 16, 0); }},
      {id::kGaussian3, {}, [](CxImage& i) { return i.Filter(kGauss3, 3, 16, 0); }},
      {id::kGaussian5, {}, [](CxImage& i) { return i.Filter(kGauss5, 5, 52, 0); }},
      {id::kSharpen, {}, [](CxImage& i) { return i.Filter(kSharpen, 3, 7, 0); }},
      {id::kEdgeLinear, {}, [](CxImage& i) { return i.Filter(kEdge, 3, -1, 255); }},
      // Divisor 0 is the kit's 1.
      {id::kEmboss, {}, [](CxImage& i) { return i.Filter(kEmboss, 3, 1, 127); }},
      {id::kMedian, {}, [](CxImage& i) { return i.Median(3); }},
      {id::kErode, {}, [](CxImage& i) { return i.Erode(2); }},
      {id::kDilate, {}, [](CxImage& i) { return i.Dilate(2); }},
      {id::kEdgeNonLinear, {}, [](CxImage& i) { return i.Edge(2); }},
  };
  const DocumentTables tables = KitTables();
  for (DWORD bpp : {8u, 24u}) {
    // The sides differ so that a quarter turn shows in the width: 9 x 7 becomes 7 x 9.
    const CxImage picture = imagekit_test::Pattern(9, 7, bpp);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.command << " at " << bpp << " bits");
      // Fresh copies for each case, because both calls change their image in place and the next
      // case must start from the same picture.
      CxImage ours(picture);
      CxImage theirs(picture);
      // The results are compared, not required to be true: where the kit refuses a bit depth, the
      // command has to report the same refusal.
      EXPECT_EQ(RunCommand(tables, c.command, ours, c.params), c.kit(theirs));
      EXPECT_EQ(ours.GetWidth(), theirs.GetWidth());
      EXPECT_EQ(Bytes(ours), Bytes(theirs));
    }
  }
}

TEST(WorkerCommands, EveryCommandHasItsOperation) {
  // All four groups of operations are needed before each listed command can be found.
  DocumentTables tables = KitTables();
  AddAlgorithmOperations(tables);
  AddHistogramOperations(tables);
  ASSERT_EQ(WorkerCommands().size(), 45u);
  std::set<UINT> ids;
  for (const WorkerCommand& worker : WorkerCommands()) {
    ids.insert(worker.id);
    EXPECT_NE(tables.Operation(worker.id), nullptr) << worker.id;
  }
  // The list has 45 entries, so 45 different ids means that no id is listed twice.
  EXPECT_EQ(ids.size(), 45u);
  // Exactly the commands the document menu gives a dialog ask for parameters.
  std::set<UINT> with_dialog;
  for (const WorkerCommand& worker : WorkerCommands()) {
    if (worker.needs_dialog)
      with_dialog.insert(worker.id);
  }
  // Comparing whole sets fails both for a command that lacks its dialog flag and for one that has
  // it wrongly.
  EXPECT_EQ(with_dialog, (std::set<UINT>{id::kRotate, id::kResample, id::kSkew, id::kDecreaseBpp,
                                         id::kIncreaseBpp, id::kDither, id::kThreshold,
                                         id::kColorize, id::kLightContrastGamma}));
}

// The dialog's side writes a command's parameters into the request and the
// worker's side reads them back: both must agree on where each one sits.
template <ParameterisedCommand C>
void ExpectRoundTrip(std::initializer_list<typename C::Params> cases) {
  for (const typename C::Params& params : cases) {
    SCOPED_TRACE(testing::Message()
                 << C::kId << ": " << testing::PrintToString(params.ToRequest()));
    // Uses the parameter type's own ==, so each field it compares has to survive the trip. The
    // trace above supplies the request's numbers when it fails.
    EXPECT_TRUE(C::Params::FromRequest(params.ToRequest()) == params);
  }
}

TEST(WorkerCommands, ParametersComeBackFromTheRequestAsTheyWentIn) {
  // The limits of 32 bits show that a value is stored whole, neither scaled nor narrowed on the
  // way.
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  // List indexes such as 7 and -1 must survive as well: turning them away is left to the operation
  // that reads the request, not to the packing.
  ExpectRoundTrip<RotateCommand>(
      {{12345, 1, 1, false}, {-1999, 0, 6, true}, {kMax, 7, -1, true}, {kMin, 0, 0, false}});
  ExpectRoundTrip<ResampleCommand>({{360, 180, 2}, {1, kMax, -1}, {0, 0, 8}});
  ExpectRoundTrip<SkewCommand>({{10, -9, 3, -4, true}, {kMin, kMax, 0, 0, false}});
  // The two flags are set one at a time as well as together, so swapping their places would be
  // noticed.
  ExpectRoundTrip<DecreaseBppCommand>(
      {{8, true, false, 16}, {4, false, true, 256}, {1, false, false, 0}, {8, true, true, 2}});
  ExpectRoundTrip<IncreaseBppCommand>({{4}, {8}, {24}});
  ExpectRoundTrip<DitherCommand>({{0}, {7}, {-1}});
  ExpectRoundTrip<ThresholdCommand>({{0}, {77}, {255}});
  // The two colorize modes share the same request slots. With all values 0 only the stored mode
  // tells them apart, and each must come back as the kind it went in as.
  ExpectRoundTrip<ColorizeCommand>({{ColorizeHsl{12, 50, 100}},
                                    {ColorizeHsl{0, 0, 0}},
                                    {ColorizeHsl{255, 255, kMax}},
                                    {ColorizeShift{50, 0, -50}},
                                    {ColorizeShift{0, 0, 0}},
                                    {ColorizeShift{kMin, kMax, -255}}});
  ExpectRoundTrip<LightContrastGammaCommand>({{-20, 35, 1230}, {100, -100, 0}, {0, 0, kMax}});
}

TEST(WorkerCommands, LinearEdgeDividesByMinusOne) {
  // A dark pixel in a flat field: its sum is negative, its neighbours' positive.
  CxImage picture(5, 5, 8);
  picture.Clear(100);
  picture.SetPixelIndex(2, 2, 90);
  ASSERT_TRUE(RunCommand(KitTables(), id::kEdgeLinear, picture));
  for (long y = 0; y < 5; ++y) {
    for (long x = 0; x < 5; ++x) {
      // True for the eight pixels around (2, 2). The centre is left out because it ends at 255
      // like the flat field, though by clamping.
      const bool neighbour = std::abs(x - 2) <= 1 && std::abs(y - 2) <= 1 && !(x == 2 && y == 2);
      // Neighbour: 8 x 100 - 90 - 7 x 100 = 10, / -1 + 255 = 245. Centre:
      // 8 x 90 - 8 x 100 = -80 gives 335, clamped; flat: 255.
      EXPECT_EQ(picture.GetPixelIndex(x, y), neighbour ? 245 : 255) << x << "," << y;
    }
  }
}

TEST(WorkerCommands, RotateMapsItsListsToTheKitAndSkipsOtherIndexes) {
  CxImage picture = imagekit_test::Pattern(12, 8, 24);
  picture.AlphaCreate();
  // Gives the corner an alpha to look for: overflow index 0 must take its colour from this pixel,
  // alpha included.
  picture.AlphaSet(0, 0, 77);
  // In the order of the dialog's list, so the position in this array is the index under test.
  const InterpolationMethod methods[] = {IM_NEAREST_NEIGHBOUR, IM_BILINEAR, IM_BICUBIC, IM_BICUBIC2,
                                         IM_BSPLINE,           IM_LANCZOS,  IM_HERMITE};
  for (int index = 0; index < 7; ++index) {
    InterpolationMethod method{};
    ASSERT_TRUE(RotateInterpolation(index, method));
    EXPECT_EQ(method, methods[index]);
  }
  struct Overflow {
    OverflowMethod method;
    bool has_colour;
  } overflows[] = {{OM_BACKGROUND, true},  {OM_BACKGROUND, true}, {OM_BACKGROUND, false},
                   {OM_WRAP, false},       {OM_REPEAT, false},    {OM_MIRROR, false},
                   {OM_TRANSPARENT, false}};
  for (int index = 0; index < 7; ++index) {
    OverflowMethod overflow{};
    // The colour and the flag start with values that would be wrong if left alone: index 1 has to
    // write zeros over the nines, and indexes 2 to 6 have to clear the flag.
    RGBQUAD colour{9, 9, 9, 9};
    bool has_colour = true;
    ASSERT_TRUE(RotateOverflow(index, picture, overflow, colour, has_colour));
    EXPECT_EQ(overflow, overflows[index].method) << index;
    EXPECT_EQ(has_colour, overflows[index].has_colour) << index;
    if (index == 0) {
      const RGBQUAD corner = picture.GetPixelColor(0, 0, true);
      EXPECT_EQ(std::make_tuple(colour.rgbBlue, colour.rgbGreen, colour.rgbRed, colour.rgbReserved),
                std::make_tuple(corner.rgbBlue, corner.rgbGreen, corner.rgbRed, BYTE{77}));
    } else if (index == 1) {
      EXPECT_EQ(std::make_tuple(colour.rgbBlue, colour.rgbGreen, colour.rgbRed, colour.rgbReserved),
                std::make_tuple(0, 0, 0, 0));
    }
  }
  InterpolationMethod method{};
  OverflowMethod overflow{};
  RGBQUAD colour{};
  bool has_colour = false;
  // Valid indexes run from 0 to 6, so these try the first one past the end and one below the
  // start.
  EXPECT_FALSE(RotateInterpolation(7, method));
  EXPECT_FALSE(RotateInterpolation(-1, method));
  EXPECT_FALSE(RotateOverflow(7, picture, overflow, colour, has_colour));

  // An index outside the lists: nothing happens and the worker goes on.
  const DocumentTables tables = KitTables();
  // Each request has one index outside its list, 7 or -1, beside a valid 1, so a single bad index
  // must be enough. The angle is 30 degrees, which would have changed the bytes had the rotation
  // run.
  for (const OperationParams& p : {OperationParams{30000, 7, 1, 0, 0}, {30000, 1, -1, 0, 0}}) {
    CxImage unchanged(picture);
    EXPECT_TRUE(RunCommand(tables, id::kRotate, unchanged, p));
    EXPECT_EQ(Bytes(unchanged), Bytes(picture));
  }
}

TEST(WorkerCommands, RotateBy12Point3456WithTheDialogsFixedChoices) {
  // The angle travels as whole thousandths of a degree with the rest cut off: 12.3456 gives 12345,
  // where rounding would give 12346. The kit call below is therefore given 12.345f, not the angle
  // typed.
  const OperationParams request = RotateParams::FromDialog(12.3456f, 1, 1, false).ToRequest();
  EXPECT_EQ(request, (OperationParams{12345, 1, 1, 0, 0}));
  CxImage picture = imagekit_test::Pattern(20, 14, 24);
  CxImage ours(picture);
  CxImage theirs(picture);
  const RGBQUAD black{0, 0, 0, 0};
  ASSERT_TRUE(RunCommand(KitTables(), id::kRotate, ours, request));
  ASSERT_TRUE(theirs.Rotate2(12.345f, nullptr, IM_BILINEAR, OM_BACKGROUND, &black, true, false));
  EXPECT_EQ(ours.GetWidth(), theirs.GetWidth());
  EXPECT_EQ(Bytes(ours), Bytes(theirs));
  // The cut goes towards zero for negative angles too: -0.9 thousandths becomes 0, and below
  // -1999.9 becomes -1999 rather than -2000.
  EXPECT_EQ(RotateParams::FromDialog(-0.0009f, 0, 0, true).ToRequest(),
            (OperationParams{0, 0, 0, 1, 0}));
  EXPECT_EQ(RotateParams::FromDialog(-1.9999f, 0, 0, false).ToRequest()[0], -1999);
}

TEST(WorkerCommands, ResampleByInterpolationIndex) {
  // Going from 24 x 12 to 31 x 9 enlarges one side and shrinks the other, so each method is tried
  // in both directions at once.
  const CxImage picture = imagekit_test::Pattern(24, 12, 24);
  // The first two indexes are crossed over against the kit's mode numbers: 0 runs mode 1 and 1
  // runs mode 0. Indexes 2 to 7 go to Resample2 instead, and any other index leaves the picture
  // alone and still reports success.
  struct Case {
    int index;
    std::function<bool(CxImage&)> kit;
  } cases[] = {
      {0, [](CxImage& i) { return i.Resample(31, 9, 1); }},
      {1, [](CxImage& i) { return i.Resample(31, 9, 0); }},
      {2, [](CxImage& i) { return i.Resample2(31, 9, IM_BILINEAR, OM_REPEAT); }},
      {3, [](CxImage& i) { return i.Resample2(31, 9, IM_BICUBIC, OM_REPEAT); }},
      {4, [](CxImage& i) { return i.Resample2(31, 9, IM_BICUBIC2, OM_REPEAT); }},
      {5, [](CxImage& i) { return i.Resample2(31, 9, IM_BSPLINE, OM_REPEAT); }},
      {6, [](CxImage& i) { return i.Resample2(31, 9, IM_LANCZOS, OM_REPEAT); }},
      {7, [](CxImage& i) { return i.Resample2(31, 9, IM_HERMITE, OM_REPEAT); }},
      {8, [](CxImage&) { return true; }},
      {-1, [](CxImage&) { return true; }},
  };
  const DocumentTables tables = KitTables();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    CxImage ours(picture);
    CxImage theirs(picture);
    EXPECT_EQ(RunCommand(tables, id::kResample, ours, {31, 9, c.index, 0, 0}), c.kit(theirs));
    EXPECT_EQ(Bytes(ours), Bytes(theirs));
  }
}

TEST(WorkerCommands, ResampleRequestsFromTheDialogsValues) {
  // Size-factor mode: the factor's sign is dropped.
  EXPECT_EQ(ResampleParams::FromDialog(1, -1.5f, 100, 50, 2, 240, 120).ToRequest(),
            (OperationParams{360, 180, 2, 0, 0}));
  // Pixel mode: the sizes typed.
  EXPECT_EQ(ResampleParams::FromDialog(0, 9.0f, 100, 50, 4, 240, 120).ToRequest(),
            (OperationParams{100, 50, 4, 0, 0}));
  // 0.7f lies just under 0.7, so the exact product is about 447.99999. Single precision rounds it
  // to 448, while cutting a more precise product to whole pixels would give 447.
  EXPECT_EQ(FactorSize(0.7f, 640), 448);
  // A zero size is passed on rather than raised to 1, which is what lets the kit refuse it further
  // down.
  EXPECT_EQ(FactorSize(0.0f, 640), 0);

  CxImage picture = imagekit_test::Pattern(240, 120, 24);
  const DocumentTables tables = KitTables();
  ASSERT_TRUE(RunCommand(tables, id::kResample, picture,
                         ResampleParams::FromDialog(1, -1.5f, 0, 0, 2, 240, 120).ToRequest()));
  EXPECT_EQ(picture.GetWidth(), 360u);
  EXPECT_EQ(picture.GetHeight(), 180u);

  // Factor 0: the kit refuses with its message, and the picture stays.
  CxImage zero = imagekit_test::Pattern(240, 120, 24);
  // Taken before the call, since the operation works on this same image.
  const std::vector<BYTE> before = Bytes(zero);
  EXPECT_FALSE(RunCommand(tables, id::kResample, zero,
                          ResampleParams::FromDialog(1, 0.0f, 0, 0, 2, 240, 120).ToRequest()));
  EXPECT_STRNE(zero.GetLastError(), "");
  EXPECT_EQ(Bytes(zero), before);
}

TEST(WorkerCommands, SkewGammaAndThresholdRequests) {
  // 5.5 pixels on 550: slope 0.01, gain 10 (truncating would have given 9).
  EXPECT_EQ(SkewParams::FromDialog(5.5f / 550.0f, -0.0094f, 3, -4, true).ToRequest(),
            (OperationParams{10, -9, 3, -4, 1}));
  // Gamma 1.23 is 1230 thousandths (123 x 0.01 in single precision would
  // have truncated to 1229).
  EXPECT_EQ(LightContrastGammaParams::FromDialog(-20, 35, 123).ToRequest(),
            (OperationParams{-20, 35, 1230, 0, 0}));
  // Three pixels of 10 and one of 11 put the mean between two levels: (3 x 10 + 11) / 4.
  CxImage grey(4, 1, 8);
  for (long x = 0; x < 4; ++x)
    grey.SetPixelIndex(x, 0, static_cast<BYTE>(x == 3 ? 11 : 10));
  // Mean 10.25.
  EXPECT_EQ(ThresholdStartLevel(grey), 10);
}

TEST(WorkerCommands, ColorizeInBothModesAndTheContrastSteps) {
  DocumentTables tables;
  AddAlgorithmOperations(tables);
  AddParameterisedOperations(tables);
  const CxImage picture = imagekit_test::Pattern(9, 7, 24);
  // In HSL mode the last value is a percentage, so 100 in the request is 1.0f for the kit. In
  // shift mode the three values are passed on as they are, negative ones included.
  struct Case {
    UINT command;
    OperationParams params;
    std::function<bool(CxImage&)> kit;
  } cases[] = {
      {id::kColorize, {0, 50, 0, -50, 0}, [](CxImage& i) { return i.ShiftRGB(50, 0, -50); }},
      {id::kColorize, {0x101, 12, 50, 100, 0}, [](CxImage& i) { return i.Colorize(12, 50, 1.0f); }},
      // Only the low byte of param1 chooses HSL.
      {id::kColorize, {0x100, 5, 6, 7, 0}, [](CxImage& i) { return i.ShiftRGB(5, 6, 7); }},
      {id::kMoreContrast, {0}, [](CxImage& i) { return i.Light(0, 25); }},
      {id::kLessContrast, {0}, [](CxImage& i) { return i.Light(0, -25); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    CxImage ours(picture);
    CxImage theirs(picture);
    EXPECT_EQ(RunCommand(tables, c.command, ours, c.params), c.kit(theirs));
    EXPECT_EQ(Bytes(ours), Bytes(theirs));
  }
}

}  // namespace
}  // namespace imaging
