// The software auto exposure's decision, on the settings record of the
// monochrome CCD model (type 10) in both exposure modes: the dead band, how a
// reading is taken, every branch of both step rules and the clamps after
// them, and where it settles.
#include <gtest/gtest.h>

#include "camera_ui/core/camera_catalogue.h"
#include "camera_ui/core/exposure_steps.h"
#include "camera_ui/core/software_auto_exposure.h"
#include "tests/camera_ui/fake_camera_calls.h"

namespace camera_ui {
namespace {

// The record of type 10. Its AE set: in ms 1 / 40 / 800 / 2000 / 2500
// (min, low, mid, high, max); in steps 0 / 30 / 50 / 55 / 70; gain indexes
// 1 (min and low), 3 (high), 5 (max).
CameraParam Type10(bool long_exposure) {
  test::FakeCameraCalls calls(10);
  CameraParam param;
  param.nType = 10;
  param.bLongExposure = long_exposure ? 1 : 0;
  EXPECT_EQ(InitCameraParam(param, calls), 1);
  return param;
}

struct Case {
  const char* what;
  bool long_exposure;
  int level;       // AeTarget.nValue
  int mean;        // nBrightnessMean before
  int brightness;  // of the frame
  int exposure;    // Exposure.nValue before (ms or step)
  int gain;        // Gain.nValue before
  int last;        // nLastExposure before
  int result;
  int exposure_after;
  int gain_after;
  int mean_after;
};

// T is 100 at level 0. With the mean equal to the frame's reading the running
// mean stays the reading, so the deviation is |reading - T|: a reading of 50
// is 50 too dark (F = E in ms; quarters 12, eighths 6, sixteenths 3 of the
// steps), 150 is 50 too bright (F = E / 3). A very dark frame (below 20)
// reads 1, a very bright one (above 220) 255, which is at most T = 100 off.
const Case kCases[] = {
    // The dead band and the readings.
    {"mean 93 settles", false, 0, 93, 93, 500, 2, 500, 0, 500, 2, 100},
    {"mean 107 settles", false, 0, 107, 107, 500, 2, 500, 0, 500, 2, 100},
    {"mean 92 steps", false, 0, 92, 92, 500, 2, 500, 1, 543, 2, 92},
    {"mean 108 steps", false, 0, 108, 108, 500, 2, 500, 1, 500, 1, 108},
    {"the mean runs half way", false, 0, 40, 60, 500, 2, 500, 1, 600, 2, 50},
    {"10 reads as 1", false, 0, 1, 10, 10, 1, 10, 1, 310, 1, 1},
    {"19 reads as 1", false, 0, 1, 19, 10, 1, 10, 1, 310, 1, 1},
    {"20 reads as itself", false, 0, 20, 20, 10, 1, 10, 1, 50, 1, 20},
    {"230 reads as 255", false, 0, 255, 230, 30, 1, 30, 1, 20, 1, 255},
    {"220 reads as itself", false, 0, 220, 220, 30, 1, 30, 1, 20, 1, 220},
    {"level -5: target 40, 9 reads as 1", false, -5, 1, 9, 10, 1, 10, 1, 11, 1, 1},
    {"level -5: 161 reads as 255", false, -5, 255, 161, 30, 1, 30, 1, 26, 1, 255},
    {"level 2: target 140", false, 2, 135, 135, 500, 2, 500, 0, 500, 2, 140},

    // Normal mode, too dark.
    {"E < low, far: + min(F, 300)", false, 0, 50, 50, 10, 1, 10, 1, 20, 1, 50},
    {"E < low, near: + 1", false, 0, 60, 60, 10, 1, 10, 1, 11, 1, 60},
    {"low <= E < mid: + min(F, 100)", false, 0, 50, 50, 400, 1, 400, 1, 500, 1, 50},
    {"E >= mid, G < high, very dark: G + 1, + min(F, 100)", false, 0, 1, 5, 800, 1, 800, 1, 900, 2,
     1},
    {"E >= mid, G < high: + min(F, 50)", false, 0, 50, 50, 800, 1, 800, 1, 850, 1, 50},
    {"E >= mid, G >= high, E < high: + min(F, 100)", false, 0, 50, 50, 1000, 3, 1000, 1, 1100, 3,
     50},
    {"E > max at top gain: settled", false, 0, 50, 50, 2600, 5, 2600, 0, 2600, 5, 50},
    {"E > max: G + 1, + F, clamped to max", false, 0, 50, 50, 2600, 4, 2600, 1, 2500, 5, 50},
    {"high <= E <= max: G + 1, + min(F, 50)", false, 0, 50, 50, 2000, 4, 2000, 1, 2050, 5, 50},
    {"high <= E <= max at top gain: + min(F, 50)", false, 0, 50, 50, 2000, 5, 2000, 1, 2050, 5, 50},

    // Normal mode, too bright.
    {"lowest exposure and gain: settled", false, 0, 150, 150, 1, 1, 1, 0, 1, 1, 150},
    {"G > high, very bright, E > mid: - min(F, 300), then - min(F, 200)", false, 0, 255, 255, 1000,
     4, 1000, 1, 500, 3, 255},
    {"G > high, very bright, E <= low: - min(F, 100)", false, 0, 255, 255, 30, 4, 30, 1, 19, 3,
     255},
    {"G > high: - min(F, 100), G - 1", false, 0, 150, 150, 900, 4, 900, 1, 800, 3, 150},
    {"E > high: - min(F, 500)", false, 0, 150, 150, 2400, 3, 2400, 1, 1900, 3, 150},
    {"E > mid: - min(F, 300)", false, 0, 150, 150, 1200, 3, 1200, 1, 900, 3, 150},
    {"G > low: G - 1", false, 0, 150, 150, 600, 2, 600, 1, 600, 1, 150},
    {"E > low: - min(F, 100)", false, 0, 150, 150, 600, 1, 600, 1, 500, 1, 150},
    {"E <= low: - min(F, 10)", false, 0, 150, 150, 30, 1, 30, 1, 20, 1, 150},
    {"never below 1 ms", false, 0, 255, 21, 2, 1, 3, 1, 1, 1, 138},

    // Long-exposure mode, too dark.
    {"G < low: G + 1", true, 0, 50, 50, 60, 0, 1124, 1, 60, 1, 50},
    {"G < low, very dark: G + 1, + quarter, at most max", true, 0, 1, 5, 60, 0, 1124, 1, 70, 1, 1},
    {"E < low, far: + quarter", true, 0, 50, 50, 10, 1, 11, 1, 22, 1, 50},
    {"E < low, near: + 1", true, 0, 60, 60, 10, 1, 11, 1, 11, 1, 60},
    {"low <= E < mid: + eighth", true, 0, 50, 50, 40, 1, 449, 1, 46, 1, 50},
    {"mid <= E < high: + sixteenth", true, 0, 50, 50, 52, 1, 2811, 1, 55, 1, 50},
    {"E >= high: + 1", true, 0, 50, 50, 60, 1, 9540, 1, 61, 1, 50},
    {"E >= high, past max: G + 1, clamped to max", true, 0, 50, 50, 70, 2, 59630, 1, 70, 3, 50},
    {"E >= high, past max at top gain: settled", true, 0, 50, 50, 70, 5, 59630, 0, 70, 5, 50},

    // Long-exposure mode, too bright.
    {"lowest step and gain: settled", true, 0, 150, 150, 1, 1, 2, 0, 1, 1, 150},
    {"step 0 is below the lowest: settled", true, 0, 150, 150, 0, 1, 1, 0, 0, 1, 150},
    {"E > max: - 1, clamped to max", true, 0, 150, 150, 75, 1, 1000, 1, 70, 1, 150},
    {"G >= high, very bright, E > mid: - 1, then - quarter", true, 0, 255, 255, 60, 3, 9540, 1, 34,
     2, 255},
    {"G >= high, very bright, E <= low: - half, clamped to 1", true, 0, 255, 255, 20, 3, 20, 1, 1,
     2, 255},
    {"G >= high: - 1, G - 1", true, 0, 150, 150, 60, 3, 9540, 1, 59, 2, 150},
    {"E > mid: - 1", true, 0, 150, 150, 52, 2, 2811, 1, 51, 2, 150},
    {"G > low: G - 1", true, 0, 150, 150, 40, 2, 449, 1, 40, 1, 150},
    {"E > low: - quarter", true, 0, 150, 150, 40, 1, 449, 1, 28, 1, 150},
    {"E <= low: - half, clamped to 1", true, 0, 150, 150, 20, 1, 21, 1, 1, 1, 150},
};

TEST(SoftwareAutoExposure, EveryBranchOfBothStepRules) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    CameraParam param = Type10(c.long_exposure);
    param.AeTarget.nValue = c.level;
    param.nBrightnessMean = c.mean;
    param.Exposure.nValue = c.exposure;
    param.Gain.nValue = c.gain;
    param.nLastExposure = c.last;
    EXPECT_EQ(SoftwareAutoExposure(param, c.brightness), c.result);
    EXPECT_EQ(param.Exposure.nValue, c.exposure_after);
    EXPECT_EQ(param.Gain.nValue, c.gain_after);
    EXPECT_EQ(param.nBrightnessMean, c.mean_after);
    const int last = c.result == 0     ? c.last
                     : c.long_exposure ? ExposureStepToMs(c.exposure_after)
                                       : c.exposure_after;
    EXPECT_EQ(param.nLastExposure, last);
  }
}

// From the lowest setting a too-bright scene can only be left as it is: it
// settles at once and asks nothing of the camera, in both modes, however
// bright the frames stay.
TEST(SoftwareAutoExposure, TheLowestSettingSettlesOnEveryBrightFrame) {
  for (bool long_exposure : {false, true}) {
    SCOPED_TRACE(long_exposure ? "steps" : "ms");
    CameraParam param = Type10(long_exposure);
    param.Exposure.nValue = 1;
    param.nLastExposure = long_exposure ? ExposureStepToMs(1) : 1;
    param.Gain.nValue = param.nAeGainMin;
    for (int frame = 0; frame < 5; ++frame)
      EXPECT_EQ(SoftwareAutoExposure(param, 250), 0);
    EXPECT_EQ(param.Exposure.nValue, 1);
    EXPECT_EQ(param.Gain.nValue, param.nAeGainMin);
  }
}

}  // namespace
}  // namespace camera_ui
