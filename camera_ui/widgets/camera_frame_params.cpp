// Keeping the camera and the settings record in step: the record pushed to
// the camera, and the camera's settings read back into the record (each sent
// back normalised, so the camera holds what the pages show).
#include "camera_ui/core/camera_calls.h"
#include "camera_ui/core/camera_messages.h"
#include "camera_ui/core/exposure_steps.h"
#include "camera_ui/core/gain_tables.h"
#include "camera_ui/core/slider_conversions.h"
#include "camera_ui/widgets/camera_frame.h"

using namespace camera_ui;

// Slider positions in the record are converted to register values for the camera type on the way
// out, and a setting the camera does not support is skipped. ReadParamsFromCamera uses the inverse
// conversions, so the two must change together.
void CCameraFrame::ApplyParamsToCamera() {
  CameraParam& p = param_;
  CameraCalls& c = calls_;
  const int type = p.nType;
  // With software auto exposure on, the camera is sent 0 while the record keeps its own Ae value,
  // ready for when the software mode is switched off.
  if (p.Ae.bSupported)
    c.SetAeState(p.bSoftwareAe ? 0 : p.Ae.nValue);
  if (p.AeTarget.bSupported)
    c.SetAeTarget(AeTargetOfLevel(p.AeTarget.nValue));
  if (p.Gain.bSupported)
    c.SetAnalogGain(SliderIndexToGain(type, p.Gain.nValue));
  // The exposure goes out as a message to the extensions rather than as a camera call. Its wParam
  // is the record's value as ReadExposure stores it: a step index for long exposure, milliseconds
  // otherwise.
  if (p.Exposure.bSupported) {
    platform::Message set_exposure;
    set_exposure.msg = WM_SET_EXPOSURE;
    set_exposure.wParam = static_cast<WPARAM>(p.Exposure.nValue);
    // Until an area applies exposures, the record takes the camera's.
    if (!extensions_.OnMessage(set_exposure))
      ReadExposure();
  }
  ApplyPictureControls();
  if (p.RedGain.bSupported || p.GreenGain.bSupported || p.BlueGain.bSupported)
    c.GetGain(p.RedGain.nValue, p.GreenGain.nValue, p.BlueGain.nValue);
  if (p.FrameSpeed.bSupported)
    c.SetFrameSpeed(p.FrameSpeed.nValue);
  if (p.LightFrequency.bSupported)
    c.SetLightFrquency(p.LightFrequency.nValue);
  // Any nonzero mode is sent as 1, so a recorded 2 reaches the camera as 1.
  if (p.B2RGB.bSupported)
    c.SetB2RGBMode(p.B2RGB.nValue != 0 ? 1 : 0);
}

void CCameraFrame::ApplyPictureControls() {
  CameraParam& p = param_;
  CameraCalls& c = calls_;
  const int type = p.nType;
  if (p.Gamma.bSupported)
    c.SetGamma(SliderToGamma(type, p.Gamma.nValue));
  if (p.Contrast.bSupported)
    c.SetContrast(SliderToContrast(type, p.Contrast.nValue));
  if (p.Saturation.bSupported)
    c.SetSaturation(SliderToSaturation(type, p.Saturation.nValue));
  if (p.ColorEnhance.bSupported)
    c.SetColorEnhancement(p.ColorEnhance.nValue);
  if (p.Monochrome.bSupported)
    c.SetMonochrome(p.Monochrome.nValue);
  // Support for one direction is enough to send both; index 0 is horizontal and 1 vertical.
  if (p.HMirror.bSupported || p.VMirror.bSupported) {
    c.SetMirror(0, p.HMirror.nValue);
    c.SetMirror(1, p.VMirror.nValue);
  }
}

// Most settings make a round trip: read the register, turn it into a slider value for the record,
// then send back the register that slider value stands for. A type of -1 leaves both record and
// camera untouched.
void CCameraFrame::ReadParamsFromCamera() {
  CameraParam& p = param_;
  CameraCalls& c = calls_;
  if (p.nType == -1)
    return;
  if (p.Ae.bSupported)
    c.GetAeState(p.Ae.nValue);
  // The hardware auto exposure is off whenever the program runs its own.
  c.SetAeState(p.bSoftwareAe ? 0 : p.Ae.nValue);
  if (p.AeTarget.bSupported) {
    // The variable starts from the record's value, so if the call does not write to it, the
    // record's level is what gets converted and sent again. The other reads are seeded in the same
    // way.
    std::uint8_t target = AeTargetOfLevel(p.AeTarget.nValue);
    c.GetAeTarget(target);
    p.AeTarget.nValue = AeLevelOfTarget(target);
    c.SetAeTarget(AeTargetOfLevel(p.AeTarget.nValue));
  }
  if (p.Exposure.bSupported) {
    // This has to come first: it fills nLastExposure in milliseconds, which the extensions expect.
    // Exposure.nValue would not do, since it is a step index for long exposure.
    ReadExposure();
    ApplyExposureThroughExtensions(p.bAutoSpeed != 0, static_cast<unsigned>(p.nLastExposure));
  }
  if (p.Gain.bSupported) {
    std::uint16_t reg = static_cast<std::uint16_t>(SliderIndexToGain(p.nType, p.Gain.nValue));
    c.GetAnalogGain(reg);
    p.Gain.nValue = GainToSliderIndex(p.nType, reg);
    c.SetAnalogGain(SliderIndexToGain(p.nType, p.Gain.nValue));
  }
  ReadPictureControls();
  if (p.RedGain.bSupported || p.GreenGain.bSupported || p.BlueGain.bSupported) {
    // The three gains travel in one call, so support for a single channel reads and sends all of
    // them. They are stored without slider conversion.
    c.GetGain(p.RedGain.nValue, p.GreenGain.nValue, p.BlueGain.nValue);
    c.SetGain(static_cast<std::uint16_t>(p.RedGain.nValue),
              static_cast<std::uint16_t>(p.GreenGain.nValue),
              static_cast<std::uint16_t>(p.BlueGain.nValue));
  }
  ReadSpeedAndLight();
}

// Reads the exposure into two fields. For long exposure, nValue becomes the step chosen for the
// reading and nLastExposure that step's own time, which need not equal the reading. Otherwise both
// hold the milliseconds, so a reading of 40 stores 40 twice.
void CCameraFrame::ReadExposure() {
  CameraParam& p = param_;
  unsigned ms = p.bLongExposure ? static_cast<unsigned>(ExposureStepToMs(p.Exposure.nValue))
                                : static_cast<unsigned>(p.Exposure.nValue);
  calls_.GetExposureTime(ms);
  if (p.bLongExposure) {
    p.Exposure.nValue = ExposureMsToStep(ms);
    p.nLastExposure = ExposureStepToMs(p.Exposure.nValue);
  } else {
    p.Exposure.nValue = static_cast<int>(ms);
    p.nLastExposure = static_cast<int>(ms);
  }
}

// The first extension that returns true ends the search, so at most one area applies the exposure.
bool CCameraFrame::ApplyExposureThroughExtensions(bool auto_speed, unsigned ms) {
  for (const auto& extension : extensions_) {
    if (extension->ApplyExposure(auto_speed, ms))
      return true;
  }
  return false;
}

void CCameraFrame::ReadPictureControls() {
  CameraParam& p = param_;
  CameraCalls& c = calls_;
  const int type = p.nType;
  // Gamma, contrast and saturation convert by camera type in both directions; colour enhancement
  // and monochrome below are stored as read.
  if (p.Gamma.bSupported) {
    std::uint8_t reg = SliderToGamma(type, p.Gamma.nValue);
    c.GetGamma(reg);
    p.Gamma.nValue = GammaToSlider(type, reg);
    c.SetGamma(SliderToGamma(type, p.Gamma.nValue));
  }
  if (p.Contrast.bSupported) {
    std::uint8_t reg = static_cast<std::uint8_t>(SliderToContrast(type, p.Contrast.nValue));
    c.GetContrast(reg);
    p.Contrast.nValue = ContrastToSlider(type, reg);
    c.SetContrast(SliderToContrast(type, p.Contrast.nValue));
  }
  if (p.Saturation.bSupported) {
    std::uint8_t reg = static_cast<std::uint8_t>(SliderToSaturation(type, p.Saturation.nValue));
    c.GetSaturation(reg);
    p.Saturation.nValue = SaturationToSlider(type, reg);
    c.SetSaturation(SliderToSaturation(type, p.Saturation.nValue));
  }
  if (p.ColorEnhance.bSupported) {
    c.GetColorEnhancement(p.ColorEnhance.nValue);
    c.SetColorEnhancement(p.ColorEnhance.nValue);
  }
  if (p.Monochrome.bSupported) {
    c.GetMonochrome(p.Monochrome.nValue);
    c.SetMonochrome(p.Monochrome.nValue);
  }
  // Mirroring is read into the record but not sent back, as no conversion could have changed it.
  if (p.HMirror.bSupported || p.VMirror.bSupported) {
    c.GetMirror(0, p.HMirror.nValue);
    c.GetMirror(1, p.VMirror.nValue);
  }
}

void CCameraFrame::ReadSpeedAndLight() {
  CameraParam& p = param_;
  CameraCalls& c = calls_;
  // Speed and light frequency pass through a byte because the calls take one by reference; the
  // record is updated from that byte afterwards.
  if (p.FrameSpeed.bSupported) {
    std::uint8_t speed = static_cast<std::uint8_t>(p.FrameSpeed.nValue);
    c.GetFrameSpeed(speed);
    c.SetFrameSpeed(speed);
    p.FrameSpeed.nValue = speed;
  }
  if (p.LightFrequency.bSupported) {
    std::uint8_t frequency = static_cast<std::uint8_t>(p.LightFrequency.nValue);
    c.GetLightFrquency(frequency);
    c.SetLightFrquency(frequency);
    p.LightFrequency.nValue = frequency;
  }
  // The mode is recorded as the camera reports it and is not sent back; the reduction to 0 or 1
  // happens in ApplyParamsToCamera.
  if (p.B2RGB.bSupported) {
    std::uint8_t mode = static_cast<std::uint8_t>(p.B2RGB.nValue);
    c.GetB2RGBMode(mode);
    p.B2RGB.nValue = mode;
  }
}
