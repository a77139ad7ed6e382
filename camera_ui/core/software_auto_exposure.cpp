#include "camera_ui/core/software_auto_exposure.h"

#include <algorithm>
#include <cstdlib>

#include "camera_ui/core/exposure_steps.h"
#include "camera_ui/core/slider_conversions.h"

namespace camera_ui {
namespace {

// Readings this far off count as "very dark" (1) or "very bright" (255), so
// the steps grow where the frame tells little about how far off it is.
constexpr int kVeryDark = 1;
constexpr int kVeryBright = 255;

// What one frame tells: the target, the frame's reading and how far the
// running mean is from the target.
struct AeReading {
  int target = 0;
  int reading = 0;
  int mean = 0;
  int deviation = 0;
};

// The working exposure (ms or step index) and gain index of one step.
struct AeSetting {
  int exposure = 0;
  int gain = 0;
};

enum class Step { kSettled, kChanged };

int Reading(int brightness, int target) {
  const int reading = brightness & 0xFF;
  if (reading < (target < 84 ? target / 4 : 20))
    return kVeryDark;
  if (reading > (target < 56 ? 4 * target : 220))
    return kVeryBright;
  return reading;
}

// At the lowest exposure and gain nothing can make the frame darker. The
// exposure is compared in the mode's own unit; the step clamp keeps a long
// exposure at step 1 or above, so step 1 is its lowest.
bool AtLowestSetting(const CameraParam& p) {
  const int exposure = p.bLongExposure ? p.Exposure.nValue : p.nLastExposure;
  return exposure <= std::max(p.nAeExpMin, 1) && p.Gain.nValue == p.nAeGainMin;
}

Step DarkStepMs(const CameraParam& p, const AeReading& r, AeSetting& s) {
  int& e = s.exposure;
  int& g = s.gain;
  const int f = r.deviation * e / r.reading;
  if (e < p.nAeExpLow) {
    e += r.deviation <= 43 ? 1 : std::min(f, 300);
  } else if (e < p.nAeExpMid) {
    e += std::min(f, 100);
  } else if (g < p.nAeGainHigh) {
    if (r.reading == kVeryDark) {
      ++g;
      e += std::min(f, 100);
    } else {
      e += std::min(f, 50);
    }
  } else if (e < p.nAeExpHigh) {
    e += std::min(f, 100);
  } else if (e > p.nAeExpMax) {
    if (g >= p.nAeGainMax)
      return Step::kSettled;
    ++g;
    e += f;
  } else {
    if (g < p.nAeGainMax)
      ++g;
    e += std::min(f, 50);
  }
  return Step::kChanged;
}

Step BrightStepMs(const CameraParam& p, const AeReading& r, AeSetting& s) {
  int& e = s.exposure;
  int& g = s.gain;
  const int f = r.deviation * e / r.reading;
  if (g > p.nAeGainHigh) {
    if (r.reading == kVeryBright) {
      if (e > p.nAeExpMid)
        e -= std::min(f, 300);
      if (e > p.nAeExpLow)
        e -= std::min(f, 200);
      else if (e > p.nAeExpMin)
        e -= std::min(f, 100);
    } else {
      e -= std::min(f, 100);
    }
    --g;
  } else if (e > p.nAeExpHigh) {
    e -= std::min(f, 500);
  } else if (e > p.nAeExpMid) {
    e -= std::min(f, 300);
  } else if (g > p.nAeGainLow) {
    --g;
  } else {
    e -= e > p.nAeExpLow ? std::min(f, 100) : std::min(f, 10);
  }
  return Step::kChanged;
}

// Long exposures move by table steps, by a fraction of the deviation that
// shrinks as the exposure grows (each step is longer than the one before).
int Fraction(int deviation, int divisor) {
  return deviation < divisor ? 1 : deviation / divisor;
}

Step DarkStepLong(const CameraParam& p, const AeReading& r, AeSetting& s) {
  int& e = s.exposure;
  int& g = s.gain;
  const int d = r.deviation;
  if (g < p.nAeGainLow) {
    ++g;
    if (r.reading == kVeryDark)
      e = std::min(e + Fraction(d, 4), p.nAeExpMax);
  } else if (e < p.nAeExpLow) {
    e += d <= 43 ? 1 : Fraction(d, 4);
  } else if (e < p.nAeExpMid) {
    e += Fraction(d, 8);
  } else if (e < p.nAeExpHigh) {
    e += Fraction(d, 16);
  } else {
    ++e;
    if (e > p.nAeExpMax) {
      if (g < p.nAeGainMax)
        ++g;
      else if (g >= p.nAeGainHigh)
        return Step::kSettled;
      else
        ++g;
    }
  }
  return Step::kChanged;
}

Step BrightStepLong(const CameraParam& p, const AeReading& r, AeSetting& s) {
  int& e = s.exposure;
  int& g = s.gain;
  const int d = r.deviation;
  if (e > p.nAeExpMax) {
    --e;
  } else if (g >= p.nAeGainHigh) {
    if (r.reading == kVeryBright) {
      if (e > p.nAeExpMid)
        --e;
      if (e > p.nAeExpLow)
        e -= Fraction(d, 4);
      else if (e > p.nAeExpMin)
        e -= Fraction(d, 2);
    } else {
      --e;
    }
    --g;
  } else if (e > p.nAeExpHigh || e > p.nAeExpMid) {
    --e;
  } else if (g > p.nAeGainLow) {
    --g;
  } else {
    e -= e > p.nAeExpLow ? Fraction(d, 4) : Fraction(d, 2);
  }
  return Step::kChanged;
}

Step StepRule(const CameraParam& p, const AeReading& r, AeSetting& s) {
  const bool too_dark = r.target > r.mean;
  if (p.bLongExposure)
    return too_dark ? DarkStepLong(p, r, s) : BrightStepLong(p, r, s);
  return too_dark ? DarkStepMs(p, r, s) : BrightStepMs(p, r, s);
}

}  // namespace

int SoftwareAutoExposure(CameraParam& p, int brightness) {
  AeReading r;
  // The same target the cameras' own auto exposure is given.
  r.target = AeTargetOfLevel(p.AeTarget.nValue);
  r.reading = Reading(brightness, r.target);
  p.nBrightnessMean = (p.nBrightnessMean + r.reading) / 2;
  r.mean = p.nBrightnessMean;
  r.deviation = std::min(std::abs(r.mean - r.target), r.target);
  if (r.deviation < kSoftwareAeDeadBand) {
    p.nBrightnessMean = r.target;
    return 0;
  }
  if (r.target <= r.mean && AtLowestSetting(p))
    return 0;

  AeSetting s{p.Exposure.nValue, p.Gain.nValue};
  if (StepRule(p, r, s) == Step::kSettled)
    return 0;
  s.exposure = std::max(1, std::min(s.exposure, p.nAeExpMax));
  s.gain = std::max(1, std::min(s.gain, p.nAeGainMax));

  p.Gain.nValue = std::max(std::min(s.gain, p.nAeGainMax), p.nAeGainMin);
  p.Exposure.nValue = s.exposure;
  p.nLastExposure = p.bLongExposure ? ExposureStepToMs(s.exposure) : s.exposure;
  p.nLastExposure = std::max(p.nLastExposure, 1);
  return 1;
}

}  // namespace camera_ui
