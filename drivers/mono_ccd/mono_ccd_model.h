// The monochrome CCD camera model that QwXomII drives: 8- or 16-bit samples,
// binned in software for the two smaller modes and sent big-endian; a team
// with the data width and black level; the automatic exposure that folds the
// gain back to its reference; long exposures that a stop cuts short; captures
// in the current mode with a 48-bit TIFF for 16-bit data.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "drivers/common/camera_model.h"
#include "drivers/common/model_device.h"
#include "drivers/mono_ccd/ccd_auto_exposure.h"
#include "drivers/mono_ccd/ccd_sensor_controls.h"

namespace drivers {

class CCameraController;

class CMonoCcdModel final : public CCameraModel {
 public:
  // The model's device: the camera device and its sensor's own controls.
  using Device = ModelDevice<CcdSensorControls>;

  // The model with the CCD device, or with the devices `factory` makes.
  CMonoCcdModel();
  explicit CMonoCcdModel(Device::Factory factory);
  ~CMonoCcdModel() override;

  // --- CCameraModel
  CCameraDevice* CreateDevice() override;
  void DestroyDevice() override;
  void OnOpened() override;
  int MaxSampleBytes() const override { return 2; }
  int SampleBytes() const override;
  std::size_t ImageDataBytes(int output_width, int output_height, int sample_bytes) const override;
  void OnFrameGrabbed() override;
  void OnStopping() override;
  void OnStopped() override;
  void PrepareSamples(std::span<std::uint8_t> samples, int sample_bytes, int width,
                      int height) override;
  void StepAutoExposure(int target, std::span<const std::uint8_t> samples,
                        int sample_bytes) override;
  void FinishLiveFrame(std::span<std::uint8_t> output, int sample_bytes, int width,
                       int height) override;
  CAutoExposure& AutoExposure() override { return auto_exposure_; }
  void OnAutoExposureOn() override;
  void SetExposureRows(std::uint32_t rows) override;
  int GainCode(int gain) const override { return gain & 0xFFFF; }
  int GainFromCode(int code) const override { return code; }
  bool ResendsSameSpeed() const override { return true; }
  TeamSaveResult SaveTeam(CRegistryKey& key, int team, int ae_state,
                          std::uint8_t ae_target) override;
  std::optional<AutoExposureTeamValues> ReadTeam(CRegistryKey& key, int team) override;
  int CaptureGrabAttempts() const override { return 100; }
  bool RawFileAfterConversion() const override { return true; }
  bool WritePictureFiles(const std::string& base, int flags, std::span<std::uint8_t> output,
                         int width, int height, int sample_bytes) override;

  // --- the operations only this model exports (driver result codes)
  int SetBlackLevel(int level);
  int GetBlackLevel(int* level);
  int SetDataWide(int wide);
  int GetDataWide(int* wide);
  // Restarts free-running mode when the exposure is long (or no frame came
  // yet), so that the new one begins now; otherwise, or with restart 0, ends
  // the exposure in progress.
  int RestartLongExposure(CCameraController& controller, int restart);

 private:
  bool ExposureIsLong() const;

  Device device_;
  CCcdAutoExposure auto_exposure_;
  // The exposure of the latest frame, and whether one came since the
  // exposure was set: a stop cuts a long exposure short.
  std::atomic<std::uint32_t> last_exposure_rows_{0};
  std::atomic<int> frame_seen_{0};
  // Between OnStopping and OnStopped.
  std::uint32_t rows_before_stop_ = 0;
  bool cut_exposure_ = false;
};

}  // namespace drivers
