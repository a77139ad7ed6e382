// The camera model catalogue: the conversions with their edges, the rows the
// settings record takes per model, names, defaults and the first-run marker.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "camera_ui/core/camera_catalogue.h"
#include "camera_ui/core/exposure_steps.h"
#include "camera_ui/core/gain_tables.h"
#include "camera_ui/core/slider_conversions.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "tests/camera_ui/fake_camera_calls.h"

namespace camera_ui {
namespace {

// Gain indexes count from 1, and 0 from SliderIndexToGain means there is no such index. The lookup
// takes the first entry that is not below the register: for type 12, whose second entry is 171,
// both 170 and 171 give index 2.
TEST(GainTables, EveryGroupMapsRegistersToIndexesAndBack) {
  struct Group {
    int type;
    int top;
    int second_register;
  };
  // One model of each group: its top index and the register of index 2.
  const Group groups[] = {{10, 5, 345}, {12, 8, 171}, {14, 4, 345}, {21, 9, 87}, {24, 4, 400},
                          {25, 4, 400}, {1, 8, 8},    {30, 7, 20},  {28, 8, 28}, {31, 7, 20}};
  for (const Group& g : groups) {
    // Adds the camera type to a failure message, since the expectations below read the same for
    // each row.
    SCOPED_TRACE(g.type);
    EXPECT_EQ(GainTopIndex(g.type), g.top);
    EXPECT_EQ(GainToSliderIndex(g.type, 0), 1) << "register 0 is the first index";
    EXPECT_EQ(GainToSliderIndex(g.type, 100000), g.top) << "above the table: the top index";
    EXPECT_EQ(SliderIndexToGain(g.type, 2), g.second_register);
    EXPECT_EQ(GainToSliderIndex(g.type, g.second_register), 2) << "exact register";
    // Register 0 already gives index 1, so a value just under the second entry shows that the
    // rounding goes up.
    EXPECT_EQ(GainToSliderIndex(g.type, g.second_register - 1), 2) << "rounds up to an entry";
    // The first index past the end and the one before the start both give 0 instead of reading
    // outside the table.
    EXPECT_EQ(SliderIndexToGain(g.type, g.top + 1), 0);
    EXPECT_EQ(SliderIndexToGain(g.type, 0), 0);
  }
  // Type 31's first register is 0, the same as an index that is not there.
  EXPECT_EQ(SliderIndexToGain(31, 1), 0);
  EXPECT_EQ(SliderIndexToGain(10, 6), 0);
  // Models without a table.
  for (int type : {2, 15, -1, 0, 38}) {
    // The two directions do not mirror each other without a table: register 300 reads as index 1,
    // yet index 1 writes register 0.
    EXPECT_EQ(GainToSliderIndex(type, 300), 1);
    EXPECT_EQ(SliderIndexToGain(type, 1), 0);
  }
}

// Exposure steps count from 0, unlike the gain indexes, and stand for times in a rising table that
// runs from 1 ms to 3599999 ms.
TEST(ExposureSteps, MillisecondsAndStepsBothWays) {
  EXPECT_EQ(ExposureStepTable.size(), 100u);
  // is_sorted also accepts equal neighbours; the round trip at the end of this test is what rules
  // out duplicates.
  EXPECT_TRUE(std::is_sorted(ExposureStepTable.begin(), ExposureStepTable.end()));
  struct Case {
    unsigned ms;
    int step;
  };
  // 0 ms lies under the first entry of 1 ms and still gives step 0, and 22 and 24 ms share step
  // 21. The largest unsigned value would turn negative as an int and compare below the whole
  // table, so it checks that the comparison stays unsigned.
  for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{21, 20}, Case{22, 21}, Case{24, 21},
                        Case{97, 30}, Case{3599999, 99},
                        // Longer than the table: the longest step, not the shortest.
                        Case{3600000, 99}, Case{0xFFFFFFFFu, 99}}) {
    EXPECT_EQ(ExposureMsToStep(c.ms), c.step) << c.ms;
  }
  EXPECT_EQ(ExposureStepToMs(0), 1);
  EXPECT_EQ(ExposureStepToMs(10), 11);
  EXPECT_EQ(ExposureStepToMs(30), 97);
  EXPECT_EQ(ExposureStepToMs(99), 3599999);
  // Outside the table: its ends, never a read past them.
  EXPECT_EQ(ExposureStepToMs(-3), 1);
  // The table has 100 entries, so 100 is the first index past its end and takes the time of step
  // 99.
  EXPECT_EQ(ExposureStepToMs(100), 3599999);
  // Each step must come back from its own time. Two equal table entries would fail here, because
  // one time cannot map to two steps.
  for (int step = 0; step < kExposureSteps; ++step)
    EXPECT_EQ(ExposureMsToStep(static_cast<unsigned>(ExposureStepToMs(step))), step);
}

// Type 30 serves as the example of a model with gamma, contrast and saturation. The literal pairs
// fix the formulas, and the loop at the end checks whole slider ranges.
TEST(SliderConversions, RegistersAndSlidersBothWays) {
  const int type = 30;
  // Gamma: 100 is neutral; 2.5 register steps a notch above, 4 below.
  EXPECT_EQ(GammaToSlider(type, 20), -20);
  // One register step below neutral is a quarter of a notch, which truncates to 0. Register 20 is
  // 80 below neutral, and 80 / 4 gives the full -20.
  EXPECT_EQ(GammaToSlider(type, 99), 0);
  EXPECT_EQ(GammaToSlider(type, 100), 0);
  EXPECT_EQ(GammaToSlider(type, 150), 20);
  // 0x1096 has the low byte 0x96, which is 150, so it reads as 20 just like the line before.
  EXPECT_EQ(GammaToSlider(type, 0x1096), 20) << "only the low byte counts";
  EXPECT_EQ(SliderToGamma(type, -20), 20);
  EXPECT_EQ(SliderToGamma(type, 0), 100);
  // Three notches of 2.5 are 7.5, so the register is 107.5 truncated to 107.
  EXPECT_EQ(SliderToGamma(type, 3), 107);
  EXPECT_EQ(SliderToGamma(type, 20), 150);
  // Contrast: 0..20 read as their negative.
  EXPECT_EQ(ContrastToSlider(type, 100), 20);
  // As registers 0 to 20 stand for negative sliders, a positive slider has to write a register
  // above 20, or it would read back with the wrong sign.
  EXPECT_EQ(ContrastToSlider(type, 20), -20);
  EXPECT_EQ(ContrastToSlider(type, 7), -7);
  EXPECT_EQ(SliderToContrast(type, 20), 100);
  EXPECT_EQ(SliderToContrast(type, -7), 7);
  EXPECT_EQ(SliderToContrast(type, 0), 0);
  // Saturation around 128, six a notch, truncated toward zero.
  EXPECT_EQ(SaturationToSlider(type, 128), 0);
  // 123 is 5 below the centre, less than one notch of six, so it truncates to 0. Register 8 is 120
  // below, which is exactly 20 notches.
  EXPECT_EQ(SaturationToSlider(type, 123), 0);
  EXPECT_EQ(SaturationToSlider(type, 8), -20);
  EXPECT_EQ(SaturationToSlider(type, 248), 20);
  EXPECT_EQ(SliderToSaturation(type, -20), 8);
  // Contrast and saturation come back as they went; gamma's 2.5 steps a
  // notch above neutral lose the odd notches there.
  EXPECT_EQ(GammaToSlider(type, SliderToGamma(type, 3)), 2);
  // Covers all 41 slider positions, both ends included.
  for (int s = -20; s <= 20; ++s) {
    // Positive odd gamma notches are left out because they lose their half step: 3 writes 107, and
    // 7 / 2.5 truncates to 2. An even one is exact: 4 writes 110, which reads as 4 again.
    if (s <= 0 || s % 2 == 0) {
      EXPECT_EQ(GammaToSlider(type, SliderToGamma(type, s)), s);
    }
    EXPECT_EQ(ContrastToSlider(type, SliderToContrast(type, s)), s);
    EXPECT_EQ(SaturationToSlider(type, SliderToSaturation(type, s)), s);
  }
}

// The list mixes known models with numbers outside the catalogue (0, -1 and 38), and both kinds
// must behave alike. The registers are chosen so that a model with the controls would not read the
// bottom: type 30 reads 150 as gamma 20.
TEST(SliderConversions, ModelsWithoutPictureControlsReadTheBottomAndWriteZero) {
  for (int type : {2, 5, 6, 7, 9, 15, 19, 20, 22, 29, 0, -1, 38}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(GammaToSlider(type, 150), -20);
    EXPECT_EQ(ContrastToSlider(type, 100), -20);
    EXPECT_EQ(SaturationToSlider(type, 200), -20);
    EXPECT_EQ(SliderToGamma(type, 5), 0);
    EXPECT_EQ(SliderToContrast(type, 5), 0);
    EXPECT_EQ(SliderToSaturation(type, 5), 0);
  }
  // The monochrome twin has gamma and contrast but no saturation.
  EXPECT_EQ(GammaToSlider(18, 150), 20);
  // Support is decided for each control on its own: type 18 converts gamma register 150 to 20,
  // while its saturation gives the bottom value whatever the register.
  EXPECT_EQ(SaturationToSlider(18, 200), -20);
  EXPECT_EQ(SliderToSaturation(18, 5), 0);
}

// Level 0 is target 100. A level above it adds 20 and a level below it takes away 12, so 5 gives
// 100 + 100 = 200 and -5 gives 100 - 60 = 40.
TEST(AeTarget, LevelsAndDriverTargetsBothWays) {
  EXPECT_EQ(AeTargetOfLevel(0), 100);
  EXPECT_EQ(AeTargetOfLevel(5), 200);
  EXPECT_EQ(AeTargetOfLevel(1), 120);
  EXPECT_EQ(AeTargetOfLevel(-1), 88);
  EXPECT_EQ(AeTargetOfLevel(-5), 40);
  // Each of the eleven levels must survive the trip, although the step size changes at level 0.
  for (int level = -5; level <= 5; ++level)
    EXPECT_EQ(AeLevelOfTarget(AeTargetOfLevel(level)), level) << level;
  // Targets the camera chose itself fall to the level below (toward zero).
  EXPECT_EQ(AeLevelOfTarget(139), 2);
  // A target between two levels goes to the one farther from level 0: 99 is a twelfth of a step
  // under 100 and gives -1, and 110 is half a step over it and gives 1.
  EXPECT_EQ(AeLevelOfTarget(99), -1);
  EXPECT_EQ(AeLevelOfTarget(110), 1);
  // The result is not limited to -5..5: target 0 lies 100 below neutral, which is 8.33 steps of
  // 12, and gives -9. A caller that needs a slider position has to limit it.
  EXPECT_EQ(AeLevelOfTarget(0), -9);
}

// ---- InitCameraParam

struct Expected {
  int type;
  // An input of the test, not a result. It can change the unit of the exposure range: type 36
  // counts milliseconds without it and exposure steps with it.
  bool long_exposure;
  // nMin, nMax and nValue are compared with the record; bSupported is checked against 1 directly,
  // as each row has exposure.
  CameraRange exposure;
  int gain_top;
  int colour;  // bWbSupported and the colour controls' bSupported
  // In the order minimum, maximum, low, middle, high. The test gathers the record's fields in this
  // same order, so the two must change together.
  int ae_exp[5];
  // In the order minimum, maximum, low, high; gain has no middle value.
  int ae_gain[4];
  int software_ae, auto_speed;
  CameraSwitch frame_speed;
  int light_and_b2rgb;
  int max_rows, row_exposure;
  int black[4];  // bBlackBalance, R, G, B
  int res_lock_optional;
};

// Adds nothing to the base class; it gives TEST_P a suite name and the row type.
class InitCameraParamRows : public ::testing::TestWithParam<Expected> {};

// Starts from a fresh record for each row and sets just the two inputs, type and long-exposure
// mode. Everything compared afterwards is either written by InitCameraParam or a default of the
// record.
TEST_P(InitCameraParamRows, FillsTheModelsControls) {
  const Expected& e = GetParam();
  // InitCameraParam needs the camera calls as well as the record, because a model can take a value
  // from the camera itself, as type 31 does with its exposure rows.
  test::FakeCameraCalls calls(e.type);
  CameraParam p;
  p.nType = e.type;
  p.bLongExposure = e.long_exposure;
  // An assertion, since comparing the fields of a refused record would only add noise to the real
  // failure.
  ASSERT_EQ(InitCameraParam(p, calls), 1);
  EXPECT_EQ(p.Exposure.bSupported, 1);
  EXPECT_EQ(p.Exposure.nMin, e.exposure.nMin);
  EXPECT_EQ(p.Exposure.nMax, e.exposure.nMax);
  EXPECT_EQ(p.Exposure.nValue, e.exposure.nValue);
  EXPECT_EQ(p.Gain.nMax, e.gain_top);
  EXPECT_EQ(p.Gain.nValue, 1);
  EXPECT_EQ(p.bWbSupported, e.colour);
  EXPECT_EQ(p.ColorEnhance.bSupported, e.colour);
  EXPECT_EQ(p.ColorEnhance.nValue, e.colour);
  EXPECT_EQ(p.Monochrome.bSupported, e.colour);
  EXPECT_EQ(p.RedGain.bSupported, e.colour);
  // The gain is 64 in the monochrome rows too, where the control is not supported.
  EXPECT_EQ(p.RedGain.nValue, 64);
  EXPECT_EQ(p.Saturation.bSupported, e.colour);
  const int ae_exp[5] = {p.nAeExpMin, p.nAeExpMax, p.nAeExpLow, p.nAeExpMid, p.nAeExpHigh};
  const int ae_gain[4] = {p.nAeGainMin, p.nAeGainMax, p.nAeGainLow, p.nAeGainHigh};
  // std::equal gets no end for the expected array, so it relies on both arrays having five
  // elements.
  EXPECT_TRUE(std::equal(std::begin(ae_exp), std::end(ae_exp), e.ae_exp));
  EXPECT_TRUE(std::equal(std::begin(ae_gain), std::end(ae_gain), e.ae_gain));
  EXPECT_EQ(p.bSoftwareAe, e.software_ae);
  EXPECT_EQ(p.bAutoSpeed, e.auto_speed);
  EXPECT_EQ(p.FrameSpeed.bSupported, e.frame_speed.bSupported);
  EXPECT_EQ(p.FrameSpeed.nValue, e.frame_speed.nValue);
  EXPECT_EQ(p.LightFrequency.bSupported, e.light_and_b2rgb);
  EXPECT_EQ(p.B2RGB.bSupported, e.light_and_b2rgb);
  EXPECT_EQ(p.nMaxExposureRows, e.max_rows);
  EXPECT_EQ(p.bRowExposure, e.row_exposure);
  const int black[4] = {p.bBlackBalance, p.nBlackGainR, p.nBlackGainG, p.nBlackGainB};
  EXPECT_TRUE(std::equal(std::begin(black), std::end(black), e.black));
  EXPECT_EQ(p.bResLockOptional, e.res_lock_optional);
  // The same for every model.
  EXPECT_EQ(p.Ae.nValue, 1);
  EXPECT_EQ(p.Gamma.nMin, -20);
  EXPECT_EQ(p.Contrast.nMax, 20);
  EXPECT_EQ(p.HMirror.bSupported, 1);
  // Green is 64 in each row; where black balance is on, red and blue carry the difference between
  // models.
  EXPECT_EQ(p.nBlackGainG, 64);
}

// Types 30 and 36 appear in both modes. For 30 the rows are otherwise identical, while for 36 the
// range changes from 1..3000 ms to steps 0..99 and the automatic exposure limits change with it.
INSTANTIATE_TEST_SUITE_P(Catalogue, InitCameraParamRows,
                         ::testing::Values(
                             // The simulated colour camera; long-exposure mode keeps its ms range.
                             Expected{30,
                                      false,
                                      {1, 1, 756, 200},
                                      7,
                                      1,
                                      {0, 0, 1, 1, 1},
                                      {1, 7, 1, 1},
                                      0,
                                      0,
                                      {1, 0},
                                      0,
                                      15000,
                                      1,
                                      {1, 132, 64, 82},
                                      1},
                             Expected{30,
                                      true,
                                      {1, 1, 756, 200},
                                      7,
                                      1,
                                      {0, 0, 1, 1, 1},
                                      {1, 7, 1, 1},
                                      0,
                                      0,
                                      {1, 0},
                                      0,
                                      15000,
                                      1,
                                      {1, 132, 64, 82},
                                      1},
                             // The simulated monochrome camera, in both modes.
                             Expected{36,
                                      false,
                                      {1, 1, 3000, 40},
                                      5,
                                      0,
                                      {1, 2500, 40, 800, 2000},
                                      {1, 5, 1, 3},
                                      0,
                                      0,
                                      {1, 1},
                                      0,
                                      1000,
                                      0,
                                      {0, 64, 64, 64},
                                      0},
                             Expected{36,
                                      true,
                                      {1, 0, 99, 30},
                                      5,
                                      0,
                                      {0, 70, 30, 50, 55},
                                      {1, 5, 1, 3},
                                      0,
                                      0,
                                      {1, 1},
                                      0,
                                      1000,
                                      0,
                                      {0, 64, 64, 64},
                                      0},
                             // Long-exposure rows: step 30 is 97 ms, step 10 is 11 ms.
                             Expected{14,
                                      true,
                                      {1, 0, 93, 30},
                                      4,
                                      1,
                                      {0, 70, 30, 50, 55},
                                      {1, 4, 1, 2},
                                      0,
                                      1,
                                      {0, 0},
                                      0,
                                      1000,
                                      0,
                                      {1, 83, 64, 97},
                                      0},
                             Expected{21,
                                      true,
                                      {1, 0, 99, 10},
                                      9,
                                      1,
                                      {0, 70, 30, 50, 55},
                                      {1, 9, 1, 2},
                                      1,
                                      1,
                                      {0, 0},
                                      0,
                                      1000,
                                      0,
                                      {1, 103, 64, 109},
                                      0},
                             Expected{28,
                                      false,
                                      {1, 1, 750, 155},
                                      8,
                                      1,
                                      {1, 750, 1, 500, 700},
                                      {1, 8, 1, 3},
                                      0,
                                      0,
                                      {1, 1},
                                      0,
                                      3000,
                                      1,
                                      {1, 97, 64, 59},
                                      1},
                             Expected{1,
                                      false,
                                      {1, 1, 304, 155},
                                      8,
                                      1,
                                      {0, 0, 1, 1, 1},
                                      {1, 1, 1, 1},
                                      0,
                                      0,
                                      {1, 0},
                                      1,
                                      4000,
                                      1,
                                      {1, 97, 64, 59},
                                      1}),
                         [](const auto& info) {
                           // Test names must be unique and hold only letters, digits and
                           // underscores. The type alone would repeat for 30 and 36, so the
                           // long-exposure rows become 30Long and 36Long.
                           return std::to_string(info.param.type) +
                                  (info.param.long_exposure ? "Long" : "");
                         });

// One record passes through several models in turn, so a field that a model leaves alone still
// holds what the previous one wrote. The order of the blocks therefore matters.
TEST(InitCameraParam, ModelRulesBesideTheTable) {
  test::FakeCameraCalls calls(0);
  CameraParam p;
  // ResLock 0 and speed mode 7 differ from the 1 that type 36 forces on both, so the checks cannot
  // pass on untouched fields.
  p.ResLock = 0;
  p.bySpeedMode = 7;
  p.nType = 36;
  InitCameraParam(p, calls);
  EXPECT_EQ(p.ResLock, 1);
  EXPECT_EQ(p.bySpeedMode, 1);
  EXPECT_EQ(p.VMirror.nValue, 0);

  p.nType = 30;
  p.ResLock = 1;
  // 2 differs from the 1 that type 36 has just forced, so a type 30 that also forced its mode
  // would be noticed.
  p.bySpeedMode = 2;
  InitCameraParam(p, calls);
  EXPECT_EQ(p.ResLock, 1) << "left as loaded";
  EXPECT_EQ(p.bySpeedMode, 2) << "type 30 keeps its speed mode";

  p.nType = 31;
  // The number matches no row of the table above, so finding it in the record shows that it came
  // from the camera.
  calls.Update([](auto& s) { s.max_exposure = 12345; });
  InitCameraParam(p, calls);
  // ResLock was 1 after type 30, so the 0 shows that type 31 clears it.
  EXPECT_EQ(p.ResLock, 0);
  EXPECT_EQ(p.VMirror.nValue, 1);
  EXPECT_EQ(p.nMaxExposureRows, 12345) << "asks the camera";
  // The count runs from the start of the test, so a total of one also shows that types 36 and 30
  // did not ask the camera.
  EXPECT_EQ(calls.Count("GetMaxExposureTime"), 1);

  p.nType = 25;
  InitCameraParam(p, calls);
  EXPECT_EQ(p.AeTarget.nValue, -5);
  p.nType = 14;
  InitCameraParam(p, calls);
  EXPECT_EQ(p.bFineModeSupported, 1);
  p.nType = 10;
  InitCameraParam(p, calls);
  EXPECT_EQ(p.Saturation.nMin, -1);
  EXPECT_EQ(p.Saturation.nMax, 1);
  // The monochrome twin of a colour model: white balance and saturation only.
  p.nType = 18;
  // These are the record's flags, which are separate from the conversions: saturation is supported
  // here, while SaturationToSlider gives -20 for type 18.
  InitCameraParam(p, calls);
  EXPECT_EQ(p.bWbSupported, 1);
  EXPECT_EQ(p.Saturation.bSupported, 1);
  EXPECT_EQ(p.ColorEnhance.bSupported, 0);
  EXPECT_EQ(p.Monochrome.bSupported, 0);
  EXPECT_EQ(p.RedGain.bSupported, 0);
}

// Fields that describe the open camera, the files and the loaded correction must survive a reset
// to the defaults, and a type outside the catalogue must leave the record as it was.
TEST(InitCameraParam, LeavesTheRecordsOwnFieldsAndRefusesUnknownTypes) {
  test::FakeCameraCalls calls(0);
  CameraParam p;
  p.nType = 30;
  p.nWidth = 2592;
  p.nHeight = 1944;
  p.nState = kCameraRunning;
  p.byPreviewRes = 3;
  p.byCaptureRes = 2;
  p.Snap.sFilename = "mine";
  p.Video.TimeLimit = 9;
  p.nBrightnessMean = 77;
  p.nLastExposure = 123;
  // Two points, to agree with the count set on the next line.
  p.pBackCorr = std::make_shared<const std::vector<BackCorrPoint>>(2);
  p.nBackCorrCount = 2;
  p.BackCorrection = {1, 1};
  // Differs from the default of 1, so its return to 1 proves that the call did reset the controls
  // while the fields above stayed.
  p.Gain.nValue = 5;
  ASSERT_EQ(InitCameraParam(p, calls), 1);
  EXPECT_EQ(p.Gain.nValue, 1);
  EXPECT_EQ(p.nWidth, 2592);
  EXPECT_EQ(p.nState, kCameraRunning);
  EXPECT_EQ(p.byPreviewRes, 3);
  EXPECT_EQ(p.byCaptureRes, 2);
  EXPECT_EQ(p.Snap.sFilename, "mine");
  EXPECT_EQ(p.Video.TimeLimit, 9u);
  EXPECT_EQ(p.nBrightnessMean, 77);
  EXPECT_EQ(p.nLastExposure, 123);
  // "Default" keeps the loaded correction: it belongs to the camera and size.
  EXPECT_EQ(p.nBackCorrCount, 2);
  ASSERT_TRUE(p.pBackCorr);
  EXPECT_EQ(p.BackCorrection.nValue, 1);

  for (int type : {-1, 0, 2, 19, 29, 38}) {
    CameraParam untouched;
    untouched.nType = type;
    // 42 is no gain default, so finding it again shows that the refusal came before anything was
    // written.
    untouched.Gain.nValue = 42;
    EXPECT_EQ(InitCameraParam(untouched, calls), 0) << type;
    EXPECT_EQ(untouched.Gain.nValue, 42);
    EXPECT_EQ(untouched.Exposure.bSupported, 0);
  }
}

TEST(Catalogue, NamesKeysAndDefaultResolutions) {
  // The display name and the first-run key of a model are separate texts: for type 30 they share
  // no common form, so neither can be built from the other.
  EXPECT_EQ(CameraDisplayName(30), "KrxXavN");
  EXPECT_EQ(CameraDisplayName(36), "KryXomIIBW");
  EXPECT_EQ(FirstRunKey(30), "CAMERA_CMOSXavII");
  EXPECT_EQ(FirstRunKey(36), "CAMERA_CCDXomIIBW");
  EXPECT_EQ(FirstRunKey(28), "CAMERA_UNKNOW");
  // Models without a name share the "UNKNOW" section.
  for (int type : {18, 2, 0, -1})
    EXPECT_EQ(CameraDisplayName(type), "UNKNOW");
  // Preview and capture defaults are chosen separately: type 30 previews at index 1 but captures
  // at 0, while type 14 uses 4 for both.
  EXPECT_EQ(DefaultPreviewResolution(30), 1);
  EXPECT_EQ(DefaultPreviewResolution(36), 0);
  EXPECT_EQ(DefaultPreviewResolution(14), 4);
  EXPECT_EQ(DefaultPreviewResolution(28), 2);
  EXPECT_EQ(DefaultCaptureResolution(14), 4);
  EXPECT_EQ(DefaultCaptureResolution(25), 2);
  EXPECT_EQ(DefaultCaptureResolution(26), 1);
  EXPECT_EQ(DefaultCaptureResolution(30), 0);
}

TEST(Catalogue, RowExposureMaximumIsCountedInThirtyTwoBits) {
  CameraParam p;
  p.nMaxExposureRows = 15000;
  // 15000 rows of 50 us are 750000 us, or 750 ms. The manual range and the automatic exposure
  // share this maximum.
  ApplyRowExposureMaximum(p, 50);
  EXPECT_EQ(p.Exposure.nMax, 750);
  EXPECT_EQ(p.nAeExpMax, 750);
  // 65535 rows x 70000 us wraps in 32 bits before it is scaled.
  p.nMaxExposureRows = 65535;
  ApplyRowExposureMaximum(p, 70000);
  // The product 4587450000 exceeds 32 bits and leaves 292482704. The operands are unsigned because
  // such a wrap is defined for them, while a signed overflow is not.
  const std::uint32_t wrapped = 65535u * 70000u;
  // Scales with the same factor and truncates, giving 292482 ms.
  EXPECT_EQ(p.Exposure.nMax, static_cast<int>(wrapped * 0.001));
}

// Reads the file straight from the configuration folder, so the test sees what is on disk and not
// what the profile functions report. A missing file gives an empty string.
std::string IniText() {
  std::ifstream in(platform::ConfigFolder() + "/QUORVEL.ini");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Needs a configuration folder without this INI file at the start, since the first call must find
// no marker. The later steps build on the keys written before them.
TEST(CheckFirstRun, FirstUseOnceThenKnownAndOtherValuesStay) {
  CameraParam p;
  p.nType = 30;
  EXPECT_EQ(CheckFirstRun(p), 1) << "no file: first use";
  // The first call stores 0 under the model's key; that the key exists is what makes the next call
  // answer 0.
  EXPECT_NE(IniText().find("CAMERA_CMOSXavII=0"), std::string::npos) << IniText();
  EXPECT_EQ(CheckFirstRun(p), 0);
  EXPECT_EQ(CheckFirstRun(p), 0);

  p.nType = 36;
  // Plants a marker with a value that CheckFirstRun does not write on first use, to show that an
  // existing key counts as known whatever it holds.
  ASSERT_TRUE(WritePrivateProfileString("CAMERA", "CAMERA_CCDXomIIBW", "2", "QUORVEL.ini"));
  EXPECT_EQ(CheckFirstRun(p), 0);
  // The fallback 9 differs from the stored 2, so a lost key would not go unnoticed.
  EXPECT_EQ(GetPrivateProfileInt("CAMERA", "CAMERA_CCDXomIIBW", 9, "QUORVEL.ini"), 2u);

  // Types without a key of their own share one.
  p.nType = 27;
  EXPECT_EQ(CheckFirstRun(p), 1);
  p.nType = 28;
  // Type 28 has not been seen before, but type 27 has already written the shared key, so this is
  // no first use.
  EXPECT_EQ(CheckFirstRun(p), 0);
}

}  // namespace
}  // namespace camera_ui
