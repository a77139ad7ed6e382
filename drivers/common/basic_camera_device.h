// A plain camera device for either model: the model's mode sizes, its settings
// with their clamps, the start and stop requests and a raw frame grab with the
// model's checks, and a grey conversion of the samples into the output frame.
// It serves the driver library of a model whose sensor device has not taken
// its place yet, and drives the simulated fixed-frame camera in tests.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "drivers/common/camera_device.h"
#include "drivers/common/driver_model.h"
#include "drivers/common/usb_pipe.h"

namespace drivers {

class CBasicCameraDevice final : public CCameraDevice {
 public:
  // Milliseconds a frame read-out is discarded for after a change that the
  // camera needs to settle from, and the read time beyond which a frame counts
  // as a long exposure that is kept anyway (CCD).
  static constexpr std::uint64_t kCcdSettleMs = 1500;
  static constexpr std::uint64_t kCmosSettleMs = 200;
  static constexpr std::uint64_t kCcdLongReadMs = 2000;

  explicit CBasicCameraDevice(ModelKind kind);
  ~CBasicCameraDevice() override;

  int Open(FrameCallback user, FrameCallback internal, int mode) override;
  void Start() override;
  void Close() override;
  void SetMode(int mode) override;
  int GetMode() const override { return mode_; }

  int GrabFrame(std::span<std::uint8_t> raw, int& bytes_per_sample) override;
  void CancelRead() override { pipe_->CancelRead(); }
  void RawToRgb(std::span<const std::uint8_t> samples, int bytes_per_sample,
                std::span<std::uint8_t> output, int& output_unit) override;

  void ReduceTo24Bit(std::span<std::uint8_t> output, int width, int height) override;

  int GetOutputWidth() const override { return output_width_; }
  int GetOutputHeight() const override { return output_height_; }
  int GetRawWidth() const override { return raw_width_; }
  int GetRawHeight() const override { return raw_height_; }

  void SetAnalogGain(int code) override;
  int GetAnalogGain() const override { return analog_gain_; }
  void SetExposure(std::uint32_t rows) override;
  std::uint32_t GetExposure() const override { return exposure_; }
  float GetRowTime() const override;
  void SetFrameSpeed(int speed) override;
  int GetFrameSpeed() const override { return frame_speed_; }
  void SetGamma(int gamma) override;
  int GetGamma() const override { return gamma_; }
  void SetContrast(int contrast) override { contrast_ = contrast & 0xFF; }
  int GetContrast() const override { return contrast_; }
  void SetHorizontalMirror(bool on) override { horizontal_mirror_ = on; }
  bool GetHorizontalMirror() const override { return horizontal_mirror_; }
  void SetVerticalMirror(bool on) override { vertical_mirror_ = on; }
  bool GetVerticalMirror() const override { return vertical_mirror_; }

  void SetDataWidth(int bytes_per_sample) override;
  int GetDataWidth() const override { return data_width_; }
  void SetBlackLevel(int level) override;
  int GetBlackLevel() const override { return black_level_; }
  void AbortExposure() override;

  void SetGains(int red, int green, int blue) override;
  void GetGains(int* red, int* green, int* blue) override;
  void SetSaturation(int saturation) override { saturation_ = saturation & 0xFF; }
  int GetSaturation() const override { return saturation_; }
  void SetWhiteBalanceRequest(bool on) override { white_balance_request_ = on; }
  bool GetWhiteBalanceRequest() const override { return white_balance_request_; }

 private:
  // Marks a setting in progress: a grab refuses to start meanwhile and rejects
  // a frame during whose read one was sent.
  class SettingScope;

  bool IsCcd() const { return kind_ == ModelKind::kMonoCcd; }
  void PrepareMode();
  void SendStart();
  void SendExposure();
  void SendGain();
  void SettleFor(std::uint64_t ms);
  std::uint32_t ReadTimeoutMs() const;

  const ModelKind kind_;
  std::unique_ptr<CUsbPipe> pipe_;
  FrameCallback user_callback_;
  FrameCallback internal_callback_;

  std::atomic<int> mode_{0};
  std::atomic<int> output_width_{0}, output_height_{0}, raw_width_{0}, raw_height_{0};
  std::atomic<int> analog_gain_, frame_speed_, gamma_{100}, contrast_{0}, data_width_{1};
  std::atomic<int> black_level_{2}, saturation_{128};
  std::atomic<std::uint32_t> exposure_;
  std::atomic<int> gains_[3] = {64, 64, 64};
  std::atomic<bool> horizontal_mirror_{false}, vertical_mirror_{false};
  std::atomic<bool> started_{false}, frame_received_{false}, white_balance_request_{false};

  std::mutex settings_mutex_;
  std::atomic<int> busy_{0};
  std::atomic<std::uint64_t> settings_generation_{0};
  std::atomic<std::uint64_t> settle_until_ms_{0};
};

}  // namespace drivers
