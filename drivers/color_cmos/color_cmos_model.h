// The colour CMOS camera model that QwXav drives: 8-bit Bayer samples of the
// size each mode reads out, hot pixels found and corrected before the
// demosaic, a border repair after it, a team with the colour gains, the
// saturation and the row time, the automatic exposure on the raw Bayer data,
// colour enhancement and monochrome through the pipeline's saturation, and
// captures that switch to their own mode for the shot.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "drivers/color_cmos/cmos_auto_exposure.h"
#include "drivers/color_cmos/cmos_sensor_controls.h"
#include "drivers/common/camera_model.h"
#include "drivers/common/image_correction.h"
#include "drivers/common/model_device.h"
#include "platform/wintypes.h"

namespace drivers {

class CColorCmosModel final : public CCameraModel {
 public:
  // The model's device: the camera device and its sensor's own controls.
  using Device = ModelDevice<CmosSensorControls>;

  // The model with the CMOS device, or with the devices `factory` makes.
  CColorCmosModel();
  explicit CColorCmosModel(Device::Factory factory);
  ~CColorCmosModel() override;

  // --- CCameraModel
  CCameraDevice* CreateDevice() override;
  void DestroyDevice() override;
  void PrepareDevice() override;
  void OnOpened() override;
  int MaxSampleBytes() const override { return 1; }
  int SampleBytes() const override { return 1; }
  std::size_t ImageDataBytes(int output_width, int output_height, int sample_bytes) const override;
  void PrepareSamples(std::span<std::uint8_t> samples, int sample_bytes, int width,
                      int height) override;
  void FinishOutput(std::span<std::uint8_t> output, int width, int height) override;
  void StepAutoExposure(int target, std::span<const std::uint8_t> samples,
                        int sample_bytes) override;
  CAutoExposure& AutoExposure() override { return auto_exposure_; }
  void SetExposureRows(std::uint32_t rows) override;
  int GainCode(int gain) const override;
  int GainFromCode(int code) const override;
  bool ResendsSameSpeed() const override { return false; }
  TeamSaveResult SaveTeam(CRegistryKey& key, int team, int ae_state,
                          std::uint8_t ae_target) override;
  std::optional<AutoExposureTeamValues> ReadTeam(CRegistryKey& key, int team) override;
  void EnterCaptureMode(int capture_mode, int live_mode) override;
  void LeaveCaptureMode(int live_mode) override;
  int CaptureGrabAttempts() const override { return 55; }
  bool RawFileAfterConversion() const override { return false; }
  bool WritePictureFiles(const std::string& base, int flags, std::span<std::uint8_t> output,
                         int width, int height, int sample_bytes) override;

  // --- the operations only this model exports (driver result codes)
  int SetAWBState(int on);
  int GetAWBState(int* pending);
  int GetAWBStateResult(int* pending, int* result);
  int SetGain(WORD red, WORD green, WORD blue);
  int GetGain(int* red, int* green, int* blue);
  int SetSaturation(int saturation);
  int GetSaturation(BYTE* saturation);
  int SetColorEnhancement(int on);
  int GetColorEnhancement(int* on);
  int SetMonochrome(int on);
  int GetMonochrome(int* on);

 private:
  void ApplyPipelineSaturation();
  void RepairBorders(std::span<std::uint8_t> output, int width, int height);

  Device device_;
  CCmosAutoExposure auto_exposure_;
  CImageCorrection correction_;

  std::atomic<int> color_enhancement_{0};
  std::atomic<int> monochrome_{0};
  std::atomic<std::uint8_t> saturation_{128};
  std::atomic<int> dead_pixel_request_{0};
  DeadPixelList dead_pixels_;  // under the controller's output lock
  int awb_request_ = 0;
  int awb_result_ = 0;
  std::atomic<std::uint8_t> subsample_mode_{1};
  // Between EnterCaptureMode and LeaveCaptureMode.
  std::uint32_t rows_before_capture_ = 0;
  bool capture_switched_ = false;
};

}  // namespace drivers
