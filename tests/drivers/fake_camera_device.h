// A camera device that only remembers its settings, for testing the
// controller's own logic (parameter teams, still captures) without a camera,
// under either model: it has both sensors' own controls.
// Four modes with different sizes and row times; a grab delivers a frame
// whose samples count up, or fails with a chosen code.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "drivers/color_cmos/cmos_sensor_controls.h"
#include "drivers/color_cmos/cmos_team.h"
#include "drivers/color_cmos/color_cmos_model.h"
#include "drivers/common/camera_device.h"
#include "drivers/common/driver_model.h"
#include "drivers/mono_ccd/ccd_sensor_controls.h"
#include "drivers/mono_ccd/ccd_team.h"
#include "drivers/mono_ccd/mono_ccd_model.h"

namespace testing_support {

// Setters store a value and getters return it, so a test sees exactly what the controller last
// set. One class carries both sensors' interfaces, which lets both model factories below build it.
// The members have no lock, so a test that reads the public vectors should do so while no other
// thread is grabbing or setting exposure.
class FakeCameraDevice final : public drivers::CCameraDevice,
                               public drivers::CcdSensorControls,
                               public drivers::CmosSensorControls {
 public:
  struct Mode {
    int width;
    int height;
    float row_time_us;  // at frame speed 1
  };
  static constexpr Mode kModes[] = {
      {16, 12, 97.0f}, {12, 8, 37.037037f}, {8, 8, 60.0f}, {8, 4, 30.0f}};

  int Open(FrameCallback user, FrameCallback internal, int mode) override {
    user_ = std::move(user);
    internal_ = std::move(internal);
    SetMode(mode);
    return 1;
  }
  void Start() override {}
  void Close() override {}
  void CancelRead() override {}
  // Keeps the low byte and caps it at 3, so mode_ is a valid index into kModes for any argument:
  // 0x102 gives 2, 7 gives 3, and -1 becomes 255 and then 3.
  void SetMode(int mode) override { mode_ = std::min(mode & 0xFF, 3); }
  int GetMode() const override { return mode_; }

  int GrabFrame(std::span<std::uint8_t> raw, int& bytes_per_sample) override {
    // The sample width and the mode are recorded before the result is checked, so failed grabs
    // also appear in grab_modes_.
    bytes_per_sample = data_width_;
    grab_modes_.push_back(mode_);
    if (grab_result_ != drivers::kGrabDone)
      return grab_result_;
    // The buffer must hold at least kRawHeaderBytes, since the header is filled without a length
    // check.
    std::fill(raw.begin(), raw.begin() + drivers::kRawHeaderBytes, drivers::kFrameMarker);
    // The count runs from the start of the buffer, header included, and wraps at 256. Every grab
    // of the same size gives the same frame.
    for (std::size_t i = drivers::kRawHeaderBytes; i < raw.size(); ++i)
      raw[i] = static_cast<std::uint8_t>(i * 3);
    return drivers::kGrabDone;
  }
  // A grey picture of the samples' low bytes, 3 (or 6) bytes per pixel.
  void RawToRgb(std::span<const std::uint8_t> samples, int bytes_per_sample,
                std::span<std::uint8_t> output, int& output_unit) override {
    // One sample becomes three channels of the same width: 3 bytes per pixel for 8-bit samples, 6
    // for 16-bit ones.
    output_unit = 3 * bytes_per_sample;
    const std::size_t pixels = static_cast<std::size_t>(GetOutputWidth()) * GetOutputHeight();
    // Stops at the last whole pixel that fits, so a short output is filled as far as it goes. An 8
    // x 4 picture of 8-bit samples takes 96 bytes.
    for (std::size_t i = 0; i < pixels && (i + 1) * output_unit <= output.size(); ++i) {
      // Repeats one byte over the whole pixel, so a low byte of 0x12 gives 16-bit channels of
      // 0x1212. The index wraps when there are fewer samples than pixels, and samples must not be
      // empty because its size is the divisor.
      for (int c = 0; c < output_unit; ++c)
        output[i * output_unit + c] = samples[(i * bytes_per_sample) % samples.size()];
    }
    // Both callbacks run on the calling thread with the same buffer, the internal one first, so
    // the user callback sees any change the internal one makes.
    if (internal_)
      internal_(output.data());
    if (user_)
      user_(output.data());
  }

  int GetOutputWidth() const override { return kModes[mode_].width; }
  int GetOutputHeight() const override { return kModes[mode_].height; }
  int GetRawWidth() const override { return kModes[mode_].width; }
  int GetRawHeight() const override { return kModes[mode_].height; }

  void SetAnalogGain(int code) override { analog_gain_ = code; }
  int GetAnalogGain() const override { return analog_gain_; }
  void SetExposure(std::uint32_t rows) override {
    // The hook runs before the store, so GetExposure still returns the old value inside it and
    // exposure_history_ does not yet hold the new one.
    if (on_set_exposure_)
      on_set_exposure_(rows);
    exposure_ = rows;
    exposure_history_.push_back(rows);
  }
  std::uint32_t GetExposure() const override { return exposure_; }
  float GetRowTime() const override {
    // Slower speeds stretch the row time: mode 0 at speed 2 gives 194 us. Speed 0 counts as 1, so
    // the row time is never zero for it.
    return kModes[mode_].row_time_us * static_cast<float>(std::max(frame_speed_, 1));
  }
  void SetFrameSpeed(int speed) override { frame_speed_ = speed; }
  int GetFrameSpeed() const override { return frame_speed_; }
  void SetGamma(int gamma) override { gamma_ = gamma; }
  int GetGamma() const override { return gamma_; }
  void SetContrast(int contrast) override { contrast_ = contrast; }
  int GetContrast() const override { return contrast_; }
  void SetHorizontalMirror(bool on) override { horizontal_mirror_ = on; }
  bool GetHorizontalMirror() const override { return horizontal_mirror_; }
  void SetVerticalMirror(bool on) override { vertical_mirror_ = on; }
  bool GetVerticalMirror() const override { return vertical_mirror_; }

  void SetDataWidth(int bytes_per_sample) override { data_width_ = bytes_per_sample; }
  int GetDataWidth() const override { return data_width_; }
  void SetBlackLevel(int level) override { black_level_ = level; }
  int GetBlackLevel() const override { return black_level_; }
  void AbortExposure() override {}
  void Bin(std::span<std::uint8_t>, int) override {}
  void ReduceTo24Bit(std::span<std::uint8_t>, int, int) override {}

  // Only remembered; the picture sizes follow the mode alone.
  void SetSubsample(int on) override { subsample_ = on; }
  int GetSubsample() const override { return subsample_; }
  void SetGains(int red, int green, int blue) override {
    red_ = red;
    green_ = green;
    blue_ = blue;
  }
  void GetGains(int* red, int* green, int* blue) override {
    *red = red_;
    *green = green_;
    *blue = blue_;
  }
  void SetSaturation(int saturation) override { saturation_ = saturation; }
  int GetSaturation() const override { return saturation_; }
  // Kept apart from saturation_, so a test can tell which of the two setters was called.
  void SetPipelineSaturation(int saturation) override { pipeline_saturation_ = saturation; }
  int PipelineSaturation() const { return pipeline_saturation_; }
  void SetRoi(int, int, int, int) override {}
  void SetWhiteBalanceRequest(bool) override {}
  // Stays false whatever was requested, since the setter keeps nothing.
  bool GetWhiteBalanceRequest() const override { return false; }

  // What the next grabs return.
  int grab_result_ = drivers::kGrabDone;
  // Called before each exposure is stored, on the thread that sets it.
  std::function<void(std::uint32_t)> on_set_exposure_;
  // Every exposure set, in order, and the mode each grab ran in.
  std::vector<std::uint32_t> exposure_history_;
  std::vector<int> grab_modes_;

 private:
  FrameCallback user_;
  FrameCallback internal_;
  int mode_ = 0;
  int analog_gain_ = 40;
  // Counted in rows: 52 rows of 97 us in mode 0 are about 5.04 ms.
  std::uint32_t exposure_ = 52;
  int frame_speed_ = 1;
  int gamma_ = 100;
  int contrast_ = 0;
  bool horizontal_mirror_ = false;
  bool vertical_mirror_ = false;
  int data_width_ = 1;
  int black_level_ = 0;
  int subsample_ = 1;
  int red_ = 64, green_ = 64, blue_ = 64;
  int saturation_ = 128;
  int pipeline_saturation_ = 128;
};

// The two models with the fake device in place of their sensors.
inline const drivers::DriverModel& FakeCcdModel() {
  // Built once, on the first call, and shared by the whole program, so its address can serve as
  // its identity in IsCcdModel.
  static const drivers::DriverModel model{
      0x0547, 0xD006, drivers::kCcdTeamRoot, []() -> std::unique_ptr<drivers::CCameraModel> {
        // Each call makes a new camera model, which gets the fake through its device factory.
        return std::make_unique<drivers::CMonoCcdModel>(
            &drivers::CMonoCcdModel::Device::Make<FakeCameraDevice>);
      }};
  return model;
}
inline const drivers::DriverModel& FakeCmosModel() {
  static const drivers::DriverModel model{
      0x0547, 0xC004, drivers::kCmosTeamRoot, []() -> std::unique_ptr<drivers::CCameraModel> {
        return std::make_unique<drivers::CColorCmosModel>(
            &drivers::CColorCmosModel::Device::Make<FakeCameraDevice>);
      }};
  return model;
}

inline bool IsCcdModel(const drivers::DriverModel& model) {
  // Compares addresses, so a copy of the CCD model would not count as one.
  return &model == &FakeCcdModel();
}

}  // namespace testing_support
