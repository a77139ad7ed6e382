#include "camera_ui/core/exposure_control.h"

#include <algorithm>
#include <array>

#include "camera_ui/core/camera_calls.h"
#include "camera_ui/core/exposure_steps.h"
#include "camera_ui/core/gain_tables.h"
#include "camera_ui/core/model_list.h"
#include "camera_ui/core/preview_pipeline.h"
#include "camera_ui/core/software_auto_exposure.h"

namespace camera_ui {
namespace {

constexpr unsigned kSpeedModeOneMs = 100;
constexpr unsigned kSpeedModeTwoMs = 250;
constexpr int kLiveTeam = 0;

// The CMOS models take a new exposure at once, while frames run.
constexpr std::array kDirectModels = {1, 3, 4, 8, 18, 26, 27, 28, 30, 31, 34, 35};
// The CCD models change it between frames: the preview's threads wait.
constexpr std::array kPausedModels = {10, 11, 12, 13, 14, 16, 17, 21, 23, 24, 25, 32, 33, 36, 37};

}  // namespace

std::uint8_t SpeedModeOfExposure(unsigned ms) {
  if (ms < kSpeedModeOneMs)
    return 0;
  return ms < kSpeedModeTwoMs ? 1 : 2;
}

ExposureControl::ExposureControl(CameraParam& param, CameraCalls& calls, PreviewPipeline& pipeline)
    : param_(param), calls_(calls), pipeline_(pipeline) {}

void ExposureControl::SetExposure(unsigned value) {
  CameraParam& p = param_;
  const int ms = p.bLongExposure ? ExposureStepToMs(static_cast<int>(std::min(value, 100u)))
                                 : static_cast<int>(value);
  if (ms == p.nLastExposure)
    return;
  p.nLastExposure = ms;
  if (Listed(kDirectModels, p.nType)) {
    calls_.SetExposureTime(static_cast<unsigned>(ms));
    calls_.SaveParameter(kLiveTeam);
    ReadExposureState();
    return;
  }
  if (!Listed(kPausedModels, p.nType))
    return;
  // A frame read while the sensor changes its exposure would be neither
  // setting's.
  const bool pause = pipeline_.GetRunState() == PreviewPipeline::kRunning;
  if (pause)
    pipeline_.SetPaused(true);
  ApplyExposure(p.bAutoSpeed != 0, static_cast<unsigned>(ms));
  if (pause)
    pipeline_.SetPaused(false);
  ReadExposureState();
  calls_.SaveParameter(kLiveTeam);
}

void ExposureControl::FollowSpeedMode(unsigned ms) {
  const std::uint8_t mode = SpeedModeOfExposure(ms);
  calls_.SetSpeedMode(mode);
  if (mode != param_.bySpeedMode) {
    // The frame on its way was read at the old speed.
    pipeline_.SetSkipNext();
    param_.bySpeedMode = mode;
  }
}

void ExposureControl::ApplyExposure(bool auto_speed, unsigned ms) {
  if (auto_speed)
    FollowSpeedMode(ms);
  calls_.SetExposureTime(ms);
  const unsigned previous = pipeline_.LastExposure();
  pipeline_.ClearFrameArrived();
  // A grab waiting for a long exposure of the old setting would hold the
  // preview for the rest of it: stopping the threads cuts it.
  if (previous > PreviewPipeline::kLongExposureMs &&
      pipeline_.GetRunState() != PreviewPipeline::kStopped) {
    pipeline_.StopThreads();
    pipeline_.StartThreads();
  }
  pipeline_.SetSkipNext();
}

void ExposureControl::ReadExposureState() {
  CameraParam& p = param_;
  if (!p.bSoftwareAe) {
    int on = p.Ae.nValue;
    if (calls_.GetAeState(on) == 1)
      p.Ae.nValue = on;
  }
  unsigned ms = static_cast<unsigned>(std::max(p.nLastExposure, 0));
  if (calls_.GetExposureTime(ms) == 1)
    p.Exposure.nValue = p.bLongExposure ? ExposureMsToStep(ms) : static_cast<int>(ms);
  std::uint16_t gain = static_cast<std::uint16_t>(SliderIndexToGain(p.nType, p.Gain.nValue));
  if (calls_.GetAnalogGain(gain) == 1)
    p.Gain.nValue = GainToSliderIndex(p.nType, gain);
}

int ExposureControl::SoftwareAutoExposure(int brightness) {
  CameraParam& p = param_;
  if (camera_ui::SoftwareAutoExposure(p, brightness) == 0)
    return 0;
  if (p.bAutoSpeed)
    FollowSpeedMode(static_cast<unsigned>(p.nLastExposure));
  calls_.SetAnalogGain(SliderIndexToGain(p.nType, p.Gain.nValue));
  calls_.SetExposureTime(static_cast<unsigned>(p.nLastExposure));
  return 1;
}

}  // namespace camera_ui
