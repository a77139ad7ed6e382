// The camera device of the monochrome CCD driver. It keeps the camera's
// settings and sends them as vendor requests through the USB pipe, reads and
// checks one raw frame per grab, bins the samples in software for the two
// smaller modes, and converts them through the 8-bit or 16-bit pipeline into
// the output frame (rows bottom-up).
//
// Threads: settings are applied on the caller's thread (the UI's setters, the
// display thread's auto exposure) while the grab thread reads. One settings
// lock serialises the settings, and a busy count with a settings generation
// lets a grab refuse to start while a setting is being sent and reject a
// frame during whose read one was sent, whichever setter it was.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>

#include "drivers/common/camera_device.h"
#include "drivers/common/setting_scope.h"
#include "drivers/mono_ccd/ccd_sensor.h"
#include "drivers/mono_ccd/ccd_sensor_controls.h"

namespace drivers {

class CImagePipeline;
class CImagePipeline16;
class CUsbPipe;

class CCcdDevice final : public CCameraDevice, public CcdSensorControls {
 public:
  CCcdDevice();
  ~CCcdDevice() override;
  CCcdDevice(const CCcdDevice&) = delete;
  CCcdDevice& operator=(const CCcdDevice&) = delete;

  // 1 when the pipe opened; 0 when it did not or the mode (low byte) is not
  // one of the three modes.
  int Open(FrameCallback user_callback, FrameCallback internal_callback, int mode) override;
  void Start() override;
  void Close() override;
  void SetMode(int mode) override;

  // Reads one raw frame (header block and samples) into `raw`, which must hold
  // kCcdRawBufferBytes, and sets `bytes_per_sample` to the frame's data width.
  // 1, or 0 (busy, or the frame began before the camera settled), -3 (short
  // read, or a setting was sent during the read), 8 (no frame marker), 9 (a
  // marker inside the frame).
  int GrabFrame(std::span<std::uint8_t> raw, int& bytes_per_sample) override;
  // Bins the samples of a raw frame (from offset 512) in place for the
  // current mode; the binned samples start at the start of `samples`.
  void Bin(std::span<std::uint8_t> samples, int bytes_per_sample) override;
  // Samples (host order for 16-bit) -> output frame of output width x height x
  // 3 x bytes per sample bytes, rows bottom-up; `output_unit` becomes the
  // bytes per pixel. The controller's hook runs after the pipeline and the
  // user's callback last.
  void RawToRgb(std::span<const std::uint8_t> samples, int bytes_per_sample,
                std::span<std::uint8_t> output, int& output_unit) override;

  void SetAnalogGain(int gain) override;
  void SetExposure(std::uint32_t rows) override;
  void SetFrameSpeed(int speed) override;
  void SetDataWidth(int bytes_per_sample) override;
  void SetBlackLevel(int level) override;
  void SetGamma(int gamma) override;
  void SetContrast(int contrast) override;
  void SetHorizontalMirror(bool on) override;
  void SetVerticalMirror(bool on) override;
  // Ends the exposure in progress (only after a frame has arrived), so that
  // a waiting read returns.
  void AbortExposure() override;
  // Ends a read that waits for a frame (free-running mode stopping).
  void CancelRead() override;
  // Keeps the high byte of every 16-bit output sample (live display, JPEG, BMP).
  void ReduceTo24Bit(std::span<std::uint8_t> output, int width, int height) override;

  int GetAnalogGain() const override { return params_.analog_gain; }
  std::uint32_t GetExposure() const override { return params_.exposure_rows; }
  int GetFrameSpeed() const override { return params_.frame_speed; }
  int GetDataWidth() const override { return params_.data_width; }
  int GetBlackLevel() const override { return params_.black_level; }
  int GetGamma() const override { return params_.gamma; }
  int GetContrast() const override { return params_.contrast; }
  bool GetHorizontalMirror() const override { return horizontal_mirror_; }
  bool GetVerticalMirror() const override { return vertical_mirror_; }
  // Microseconds a sensor row takes at the current speed.
  float GetRowTime() const override;
  int GetOutputWidth() const override { return params_.output_width; }
  int GetOutputHeight() const override { return params_.output_height; }
  int GetRawWidth() const override { return params_.raw_width; }
  int GetRawHeight() const override { return params_.raw_height; }
  int GetMode() const override { return params_.mode; }
  std::uint32_t GetMaxExposure() const { return kCcdMaxExposureRows; }
  bool IsStarted() const { return started_; }
  // Settings under way or waiting for the settings lock.
  int SettingsInProgress() const { return setting_state_.busy.load(); }
  // Read length of one frame at the current data width.
  std::size_t FrameReadLength() const;

  CImagePipeline& Pipeline8() { return *pipeline8_; }
  CImagePipeline16& Pipeline16() { return *pipeline16_; }

 private:
  void SetDefaults();
  void SetModeLocked(int mode);
  void CloseLocked();
  void PrepareMode();
  void SetAnalogGainLocked(int gain);
  void SetExposureLocked(std::uint32_t rows);
  void SetDataWidthLocked(int bytes_per_sample);
  void SetBlackLevelLocked(int level);
  void ApplyMirrorFlags();
  void SettleFromNow();

  std::unique_ptr<CUsbPipe> pipe_;
  std::unique_ptr<CImagePipeline> pipeline8_;
  std::unique_ptr<CImagePipeline16> pipeline16_;
  const SensorOps* ops_;
  DeviceParams params_;

  std::atomic<bool> horizontal_mirror_{false};
  std::atomic<bool> vertical_mirror_{false};
  std::atomic<bool> started_{false};
  std::atomic<bool> frame_received_{false};

  FrameCallback user_callback_;
  FrameCallback internal_callback_;

  // Settings in progress (see the class note).
  DeviceSettings setting_state_;
};

}  // namespace drivers
