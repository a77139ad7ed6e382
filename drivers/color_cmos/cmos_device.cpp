#include "drivers/color_cmos/cmos_device.h"

#include <algorithm>
#include <cmath>

#include "drivers/common/frame_markers.h"
#include "drivers/common/image_pipeline.h"
#include "drivers/common/mirror_flags.h"
#include "drivers/common/usb_pipe.h"
#include "platform/clock.h"

namespace drivers {
namespace {

// A frame whose read starts no later than this after a gain or exposure
// change, or a read-out restart, still carries the old setting.
constexpr std::uint64_t kSettingSettleMs = 200;
// A speed change takes longer to reach the frames.
constexpr std::uint64_t kSpeedSettleMs = 1500;
// The sensor needs this after a read-out start before it takes registers.
constexpr std::uint64_t kModeSettleMs = 150;

constexpr int kMinGamma = 20;
constexpr int kMaxGamma = 150;
constexpr int kMaxSpeed = 2;
constexpr int kGainUnit = 64;
constexpr int kRoiStep = 4;

std::uint64_t Now() {
  return platform::CurrentClock().NowMs();
}

float SaturationFactor(int saturation) {
  return static_cast<float>(saturation * 0.0078125);
}

}  // namespace

CCmosDevice::CCmosDevice()
    : pipe_(
          std::make_unique<CUsbPipe>(kCmosVendorId, kCmosProductId, CUsbPipe::ReadLength::kExact)),
      pipeline_(std::make_unique<CImagePipeline>(CImagePipeline::GreenStep::kReinterpolate)),
      ops_(&CmosSensorCommands()) {
  params_.pipe = pipe_.get();
}

CCmosDevice::CCmosDevice(UsbTransport& transport)
    : pipe_(std::make_unique<CUsbPipe>(kCmosVendorId, kCmosProductId, CUsbPipe::ReadLength::kExact,
                                       transport)),
      pipeline_(std::make_unique<CImagePipeline>(CImagePipeline::GreenStep::kReinterpolate)),
      ops_(&CmosSensorCommands()) {
  params_.pipe = pipe_.get();
}

CCmosDevice::~CCmosDevice() = default;

void CCmosDevice::SetRoi(int x, int y, int width, int height) {
  // The sensor's window moves and grows in 4-pixel steps; a window that would
  // reach past the sensor is cut at its edge, and it keeps at least one step.
  const int rx = std::clamp(x, 0, kCmosSensorWidth - kRoiStep) / kRoiStep * kRoiStep;
  const int ry = std::clamp(y, 0, kCmosSensorHeight - kRoiStep) / kRoiStep * kRoiStep;
  params_.roi_x = rx;
  params_.roi_y = ry;
  params_.roi_width =
      std::clamp(std::max(width, 0) / kRoiStep * kRoiStep, kRoiStep, kCmosSensorWidth - rx);
  params_.roi_height =
      std::clamp(std::max(height, 0) / kRoiStep * kRoiStep, kRoiStep, kCmosSensorHeight - ry);
}

int CCmosDevice::Open(FrameCallback user_callback, FrameCallback internal_callback, int mode) {
  user_callback_ = std::move(user_callback);
  internal_callback_ = std::move(internal_callback);
  params_.mode = std::min(mode & 0xFF, kCmosRoiMode);
  ops_->fill_mode_table(params_);
  // The controller sizes its buffers from the mode's geometry before Start.
  PrepareMode();
  return pipe_->Open() ? 1 : 0;
}

void CCmosDevice::Start() {
  params_.read_start_tick = Now();
  params_.settle_tick = params_.read_start_tick.load();
  SetMode(params_.mode);
  SetGains(params_.red_gain, params_.green_gain, params_.blue_gain);
  SetGamma(params_.gamma);
  SetContrast(params_.contrast);
  SetSaturation(params_.saturation);
}

void CCmosDevice::Close() {
  SettingScope scope(setting_state_);
  started_ = false;
  ops_->stop(params_);
}

void CCmosDevice::SetMode(int mode) {
  SettingScope scope(setting_state_);
  SetModeLocked(std::min(mode & 0xFF, kCmosRoiMode));
}

void CCmosDevice::SetModeLocked(int mode) {
  params_.mode = mode;
  if (mode == kCmosRoiMode) {
    ops_->start_roi(params_);
  } else {
    responding_ = ops_->start_mode(params_);
  }
  started_ = true;
  PrepareMode();
  speed_applied_ = false;
  platform::CurrentClock().SleepMs(kModeSettleMs);
  ReapplySettingsLocked();
}

// The camera forgets speed, gain and exposure when its read-out restarts.
void CCmosDevice::ReapplySettingsLocked() {
  SetFrameSpeedLocked(params_.frame_speed);
  SettleFor(kSpeedSettleMs);
  SetAnalogGainLocked(params_.analog_gain);
  SetExposureLocked(params_.exposure_rows);
  SettleFor(kSettingSettleMs);
}

void CCmosDevice::PrepareMode() {
  const CmosMode& m = params_.modes[static_cast<std::size_t>(params_.mode.load())];
  params_.output_width = m.output_width;
  params_.output_height = m.output_height;
  params_.raw_width = m.raw_width;
  params_.raw_height = m.raw_height;
  params_.raw_sample_count = m.raw_width * m.raw_height;
  pipeline_->SetPattern(CImagePipeline::kPatternRGGB);
  pipeline_->SetSize(m.output_width, m.output_height);
  pipeline_->SetOutputSize(m.output_width, m.output_height);
}

void CCmosDevice::SettleFor(std::uint64_t ms) {
  params_.settle_tick = Now() + ms;
}

void CCmosDevice::SetSubsample(int on) {
  const std::uint8_t value = on != 0 ? 1 : 0;
  const int mode = params_.mode;
  // Full size and the window have one read-out only.
  if (mode < 1 || mode > 3 || value == params_.subsample)
    return;
  SettingScope scope(setting_state_);
  params_.subsample = value;
  if (!started_)
    return;
  responding_ = ops_->start_mode(params_);
  speed_applied_ = false;
  SetFrameSpeedLocked(params_.frame_speed);
  SetAnalogGainLocked(params_.analog_gain);
  SetExposureLocked(params_.exposure_rows);
  // One exposure at the new read-out passes before frames count again.
  const double exposure_ms =
      static_cast<double>(params_.exposure_rows) * static_cast<double>(GetRowTime()) * 0.001;
  params_.settle_tick = Now() + static_cast<std::uint64_t>(exposure_ms);
}

void CCmosDevice::SetAnalogGain(int code) {
  SettingScope scope(setting_state_);
  SetAnalogGainLocked(code);
  SettleFor(kSettingSettleMs);
}

void CCmosDevice::SetAnalogGainLocked(int code) {
  params_.analog_gain = std::clamp(code, kCmosMinGain, kCmosMaxGain);
  if (started_)
    ops_->analog_gain(params_);
}

void CCmosDevice::SetExposure(std::uint32_t rows) {
  SettingScope scope(setting_state_);
  SetExposureLocked(rows);
  SettleFor(kSettingSettleMs);
}

void CCmosDevice::SetExposureLocked(std::uint32_t rows) {
  params_.exposure_rows = std::clamp<std::uint32_t>(rows, 1, kCmosMaxExposureRows);
  if (started_)
    ops_->exposure(params_);
}

void CCmosDevice::SetFrameSpeed(int speed) {
  SettingScope scope(setting_state_);
  SetFrameSpeedLocked(speed);
  SettleFor(kSpeedSettleMs);
}

void CCmosDevice::SetFrameSpeedLocked(int speed) {
  if (!started_)
    return;
  const int s = speed & 0xFF;
  if (params_.chip == kChip2403) {
    params_.frame_speed = static_cast<std::uint8_t>(std::min(s, kMaxSpeed));
  } else if (speed_applied_) {
    // The older chip's slowest clock is unusable: the API's 0 and 1 are its
    // speeds 1 and 2.
    params_.frame_speed = s == 0 ? 1 : 2;
  } else {
    // The stored value itself, re-applied after a read-out start.
    params_.frame_speed = static_cast<std::uint8_t>(std::clamp(s, 1, kMaxSpeed));
  }
  speed_applied_ = true;
  ops_->frame_speed(params_);
}

int CCmosDevice::GetFrameSpeed() const {
  const int stored = params_.frame_speed;
  if (params_.chip == kChip2403)
    return stored;
  return stored == 1 ? 0 : 1;
}

float CCmosDevice::GetRowTime() const {
  return CmosRowTime(params_.mode, params_.subsample != 0, params_.chip, params_.frame_speed);
}

void CCmosDevice::SetGamma(int gamma) {
  params_.gamma = static_cast<std::uint8_t>(std::clamp(gamma & 0xFF, kMinGamma, kMaxGamma));
  pipeline_->SetGamma(PipelineGamma(params_.gamma));
}

void CCmosDevice::SetContrast(int contrast) {
  params_.contrast = static_cast<std::uint8_t>(contrast & 0xFF);
  pipeline_->SetContrast(PipelineContrast(params_.contrast));
}

void CCmosDevice::SetHorizontalMirror(bool on) {
  horizontal_mirror_ = on;
  ApplyMirrorFlags();
}

void CCmosDevice::SetVerticalMirror(bool on) {
  vertical_mirror_ = on;
  ApplyMirrorFlags();
}

void CCmosDevice::ApplyMirrorFlags() {
  const MirrorFlags flags = MirrorFlagsFor(horizontal_mirror_, vertical_mirror_);
  params_.row_mirror = flags.row_mirror;
  params_.full_turn = flags.full_turn;
}

void CCmosDevice::SetGains(int red, int green, int blue) {
  params_.red_gain = red;
  params_.green_gain = green;
  params_.blue_gain = blue;
  pipeline_->SetGains(static_cast<float>(blue) / kGainUnit, static_cast<float>(green) / kGainUnit,
                      static_cast<float>(red) / kGainUnit);
}

void CCmosDevice::GetGains(int* red, int* green, int* blue) {
  // The pipeline's white balance may have changed them since SetGains.
  params_.red_gain = static_cast<int>(pipeline_->GetGain2() * kGainUnit);
  params_.green_gain = static_cast<int>(pipeline_->GetGain1() * kGainUnit);
  params_.blue_gain = static_cast<int>(pipeline_->GetGain0() * kGainUnit);
  if (red != nullptr)
    *red = params_.red_gain;
  if (green != nullptr)
    *green = params_.green_gain;
  if (blue != nullptr)
    *blue = params_.blue_gain;
}

void CCmosDevice::SetSaturation(int saturation) {
  params_.saturation = static_cast<std::uint8_t>(saturation & 0xFF);
  pipeline_->SetSaturation(SaturationFactor(params_.saturation));
}

void CCmosDevice::SetPipelineSaturation(int saturation) {
  pipeline_->SetSaturation(SaturationFactor(saturation & 0xFF));
}

void CCmosDevice::SetWhiteBalanceRequest(bool on) {
  pipeline_->SetWhiteBalanceRequest(on);
}

bool CCmosDevice::GetWhiteBalanceRequest() const {
  return pipeline_->GetWhiteBalanceRequest();
}

std::size_t CCmosDevice::FrameReadLength() const {
  return kRawHeaderBytes + static_cast<std::size_t>(params_.raw_sample_count.load());
}

void CCmosDevice::CancelRead() {
  pipe_->CancelRead();
}

int CCmosDevice::GrabFrame(std::span<std::uint8_t> raw, int& bytes_per_sample) {
  bytes_per_sample = 1;
  if (setting_state_.busy > 0)
    return kGrabDiscarded;
  const std::uint64_t generation = setting_state_.generation;
  // The whole frame, header and every sample: a shorter read leaves part of
  // the buffer from an older frame, so it is never taken.
  const std::size_t n = FrameReadLength();
  if (raw.size() < n)
    return kGrabShortRead;
  // A read waits for an exposure and a read-out, and the transfer's own
  // time-out on top, before it counts the camera as silent.
  const double frame_ms =
      (static_cast<double>(params_.exposure_rows) + params_.raw_height) * GetRowTime() / 1000.0;
  pipe_->SetReadTimeout(
      static_cast<std::uint32_t>(std::min(frame_ms + CUsbPipe::kDefaultReadTimeoutMs, 4.0e9)));
  const std::uint64_t read_start = Now();
  params_.read_start_tick = read_start;
  const std::size_t read = pipe_->Read(raw, n);
  // Tells the camera the frame is taken, also after a failed read.
  pipe_->VendorRequest(cmos_request::kFrameDone, 0, 0, nullptr, 0);
  if (read != n)
    return kGrabShortRead;
  params_.read_end_tick = Now();
  if (read_start <= params_.settle_tick)
    return kGrabDiscarded;
  if (const int markers = CheckFrameMarkers(raw.first(read)); markers != kGrabDone)
    return markers;
  if (setting_state_.busy > 0 || setting_state_.generation != generation)
    return kGrabShortRead;
  return kGrabDone;
}

void CCmosDevice::RawToRgb(std::span<const std::uint8_t> samples, int /*bytes_per_sample*/,
                           std::span<std::uint8_t> output, int& output_unit) {
  output_unit = 3;
  const int w = params_.output_width;
  const int h = params_.output_height;
  const std::size_t row_bytes = static_cast<std::size_t>(w) * 3;
  if (output.size() < row_bytes * h)
    return;
  const std::span<std::uint8_t> out = output.first(row_bytes * h);
  const std::size_t pixels = static_cast<std::size_t>(w) * h;
  if (pipeline_->Demosaic(samples.first(std::min(pixels, samples.size())), out, w,
                          static_cast<int>(row_bytes)) != 1) {
    return;
  }
  if (internal_callback_)
    internal_callback_(out.data());
  // The output stage writes the rows bottom-up, as a bitmap keeps them.
  pipeline_->OutputStage(out, static_cast<int>(row_bytes), 3, params_.row_mirror != 0,
                         params_.full_turn != 0, CImagePipeline::RowOrder::kBottomUp);
  if (user_callback_)
    user_callback_(out.data());
}

}  // namespace drivers
