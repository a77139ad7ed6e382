// The camera device of the colour CMOS driver. It keeps the camera's settings
// and sends them as vendor requests through the USB pipe, reads and checks one
// raw 8-bit Bayer frame per grab (the sensor delivers each mode's size, so
// nothing is binned), and converts it through the 8-bit pipeline (RGGB
// demosaic, colour gains, gamma, contrast, saturation) into the output frame
// (rows bottom-up).
//
// Every read-out start asks the camera for its chip version: the two chips the
// camera is built with run their row clock at different rates, which decides
// the row time and what the speed values mean.
//
// Threads: as CCcdDevice. Settings run on the caller's thread while the grab
// thread reads; a settings lock orders the setters, and a busy count with a
// settings generation lets a grab refuse to start while a setting is sent and
// reject a frame during whose read one was sent.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

#include "drivers/color_cmos/cmos_sensor.h"
#include "drivers/color_cmos/cmos_sensor_controls.h"
#include "drivers/common/camera_device.h"
#include "drivers/common/setting_scope.h"

namespace drivers {

class CImagePipeline;
class CUsbPipe;
class UsbTransport;

class CCmosDevice final : public CCameraDevice, public CmosSensorControls {
 public:
  CCmosDevice();
  // On a transport of the caller's (tests).
  explicit CCmosDevice(UsbTransport& transport);
  ~CCmosDevice() override;
  CCmosDevice(const CCmosDevice&) = delete;
  CCmosDevice& operator=(const CCmosDevice&) = delete;

  // 1 when the pipe opened, else 0. A mode above 4 counts as 4.
  int Open(FrameCallback user_callback, FrameCallback internal_callback, int mode) override;
  void Start() override;
  void Close() override;
  void SetMode(int mode) override;
  int GetMode() const override { return params_.mode; }
  // False after a read-out start whose chip-version query got no known answer.
  bool Responding() const override { return responding_; }

  // Reads the header block and every sample of one frame into `raw` (at least
  // 512 + raw width x raw height bytes). 1, or 0 (busy, or the read began
  // before the camera settled), -3 (a read shorter than the frame, or a setting
  // sent during the read), 8 (no frame marker), 9 (a marker inside the frame).
  int GrabFrame(std::span<std::uint8_t> raw, int& bytes_per_sample) override;
  void CancelRead() override;
  // Bayer samples -> output frame of output width x height x 3 bytes, rows
  // bottom-up. The controller's hook runs after the pipeline, the user's
  // callback last; a frame the pipeline refuses skips the rest.
  void RawToRgb(std::span<const std::uint8_t> samples, int bytes_per_sample,
                std::span<std::uint8_t> output, int& output_unit) override;

  int GetOutputWidth() const override { return params_.output_width; }
  int GetOutputHeight() const override { return params_.output_height; }
  int GetRawWidth() const override { return params_.raw_width; }
  int GetRawHeight() const override { return params_.raw_height; }

  void SetAnalogGain(int code) override;
  int GetAnalogGain() const override { return params_.analog_gain; }
  void SetExposure(std::uint32_t rows) override;
  std::uint32_t GetExposure() const override { return params_.exposure_rows; }
  float GetRowTime() const override;
  void SetFrameSpeed(int speed) override;
  // The stored speed; on a "2803" chip the API's 0 and 1 (stored 1 and 2).
  int GetFrameSpeed() const override;
  void SetGamma(int gamma) override;
  int GetGamma() const override { return params_.gamma; }
  void SetContrast(int contrast) override;
  int GetContrast() const override { return params_.contrast; }
  void SetHorizontalMirror(bool on) override;
  bool GetHorizontalMirror() const override { return horizontal_mirror_; }
  void SetVerticalMirror(bool on) override;
  bool GetVerticalMirror() const override { return vertical_mirror_; }

  // The window of mode 4, rounded to the sensor's 4-pixel steps and cut to the
  // sensor; takes effect at the next Open.
  void SetRoi(int x, int y, int width, int height) override;
  void SetSubsample(int on) override;
  int GetSubsample() const override { return params_.subsample; }
  void SetGains(int red, int green, int blue) override;
  void GetGains(int* red, int* green, int* blue) override;
  void SetSaturation(int saturation) override;
  int GetSaturation() const override { return params_.saturation; }
  void SetPipelineSaturation(int saturation) override;
  void SetWhiteBalanceRequest(bool on) override;
  bool GetWhiteBalanceRequest() const override;

  bool IsStarted() const { return started_; }
  int GetChip() const { return params_.chip; }
  std::uint64_t SettleTick() const { return params_.settle_tick; }
  // Bytes one frame read asks for: the header block and every sample.
  std::size_t FrameReadLength() const;
  CImagePipeline& Pipeline() { return *pipeline_; }

 private:
  void SetModeLocked(int mode);
  void PrepareMode();
  void ReapplySettingsLocked();
  void SetAnalogGainLocked(int code);
  void SetExposureLocked(std::uint32_t rows);
  void SetFrameSpeedLocked(int speed);
  void ApplyMirrorFlags();
  void SettleFor(std::uint64_t ms);

  std::unique_ptr<CUsbPipe> pipe_;
  std::unique_ptr<CImagePipeline> pipeline_;
  const CmosSensorOps* ops_;
  CmosDeviceParams params_;

  std::atomic<bool> horizontal_mirror_{false};
  std::atomic<bool> vertical_mirror_{false};
  std::atomic<bool> started_{false};
  std::atomic<bool> speed_applied_{true};
  std::atomic<bool> responding_{true};

  FrameCallback user_callback_;
  FrameCallback internal_callback_;

  // Settings in progress (see the class note).
  DeviceSettings setting_state_;
};

}  // namespace drivers
