/*
 * Runs the monochrome CCD camera from its settings to the finished picture. The setters clamp
 * values into params_, and those that concern the camera send them through ops_ inside a setting
 * scope. Open fills the mode table and must come before Start, whose SetMode starts the read-out
 * and sends the stored settings. For each frame, GrabFrame reads and checks the raw data, Bin
 * shrinks it for the smaller modes and RawToRgb makes the bottom-up picture. GrabFrame looks at
 * the same setting state as the setters, so a frame that overlaps a setting is turned away.
 */
#include "drivers/mono_ccd/ccd_device.h"

#include <algorithm>
#include <cstring>

#include "drivers/common/frame_markers.h"
#include "drivers/common/image_pipeline.h"
#include "drivers/common/mirror_flags.h"
#include "drivers/common/usb_pipe.h"
#include "drivers/mono_ccd/image_pipeline16.h"
#include "drivers/mono_ccd/reduce48.h"
#include "platform/clock.h"

namespace drivers {
namespace {

// After a mode, speed or width change the camera still delivers frames that
// began before it; a frame is taken only when its read starts after this.
constexpr std::uint64_t kSettleMs = 1500;
// A read that took longer than this was a long exposure that began after the
// change, whatever the settle time says.
constexpr std::uint64_t kLongReadMs = 2000;
constexpr std::uint64_t kAbortPauseMs = 100;

constexpr int kMinGain = 1;
constexpr int kMaxGain = 1023;
constexpr int kMinGamma = 20;
constexpr int kMaxGamma = 150;
constexpr int kMaxBlackLevel = 255;
constexpr int kMaxSpeed = 5;

std::uint64_t Now() {
  return platform::CurrentClock().NowMs();
}

}  // namespace

// The exact read length matters to GrabFrame, which compares the bytes read with the length it
// asked for.
CCcdDevice::CCcdDevice()
    : pipe_(std::make_unique<CUsbPipe>(kCcdVendorId, kCcdProductId, CUsbPipe::ReadLength::kExact)),
      pipeline8_(std::make_unique<CImagePipeline>()),
      pipeline16_(std::make_unique<CImagePipeline16>()),
      ops_(&CcdSensorOps()) {
  // params_ only borrows the pipe; pipe_ owns it and, being declared earlier, is destroyed later.
  params_.pipe = pipe_.get();
  SetDefaults();
}

// Defined here because the header only forward-declares the pipe and the pipelines, and unique_ptr
// needs the complete types to delete them.
CCcdDevice::~CCcdDevice() = default;

void CCcdDevice::SetDefaults() {
  params_.contrast = 0;
  params_.gamma = 100;
  params_.frame_speed = 2;
  params_.analog_gain = 180;
  params_.exposure_rows = 68;
  params_.black_level = 2;
  params_.data_width = 1;
  params_.row_mirror = 0;
  params_.full_turn = 0;
}

int CCcdDevice::Open(FrameCallback user_callback, FrameCallback internal_callback, int mode) {
  user_callback_ = std::move(user_callback);
  internal_callback_ = std::move(internal_callback);
  // Only the low byte selects the mode, so 0x102 opens mode 2. It is also never negative, which
  // leaves the upper bound as the one check needed.
  const int low = mode & 0xFF;
  // Only three modes exist; anything else would read past the mode table.
  if (low >= kCcdModeCount) {
    return 0;
  }
  params_.mode = low;
  ops_->open(params_);
  // Has to run before PrepareMode, which takes its sizes from this table.
  ops_->fill_mode_table(params_);
  // The controller sizes its buffers from the mode's geometry before Start.
  PrepareMode();
  return pipe_->Open() ? 1 : 0;
}

void CCcdDevice::Start() {
  params_.read_start_tick = Now();
  params_.settle_tick = params_.read_start_tick.load();
  SetMode(params_.mode);
  pipeline8_->SetGamma(PipelineGamma(params_.gamma));
  pipeline16_->SetGamma(PipelineGamma(params_.gamma));
  pipeline8_->SetContrast(PipelineContrast(params_.contrast));
  pipeline16_->SetContrast(PipelineContrast(params_.contrast));
}

void CCcdDevice::Close() {
  SettingScope scope(setting_state_);
  CloseLocked();
}

// The caller must already hold the setting scope. That lets AbortExposure keep one scope around
// the stop, the pause and the restart, with no other setting slipping in between.
void CCcdDevice::CloseLocked() {
  ops_->stop(params_);
  started_ = false;
}

void CCcdDevice::SetMode(int mode) {
  SettingScope scope(setting_state_);
  SetModeLocked(mode & 0xFF);
}

void CCcdDevice::SetModeLocked(int mode) {
  // A mode outside the table changes nothing, and the current read-out goes on.
  if (mode >= kCcdModeCount) {
    return;
  }
  params_.mode = mode;
  ops_->start_readout(params_);
  // Must be set before the setters below, which merely store their value while it is false.
  started_ = true;
  PrepareMode();
  // The camera forgets its registers when read-out restarts; the speed it keeps.
  SetAnalogGainLocked(params_.analog_gain);
  SetDataWidthLocked(params_.data_width);
  SetBlackLevelLocked(params_.black_level);
  SetExposureLocked(params_.exposure_rows);
  // Comes last, so that the settle time counts from the last setting sent.
  SettleFromNow();
}

void CCcdDevice::PrepareMode() {
  const CcdMode& m = params_.modes[static_cast<std::size_t>(params_.mode.load())];
  params_.output_width = m.output_width;
  params_.output_height = m.output_height;
  params_.raw_width = m.raw_width;
  params_.raw_height = m.raw_height;
  params_.raw_sample_count = m.raw_width * m.raw_height;
  pipeline8_->SetPattern(CImagePipeline::kPatternMonochrome);
  // The pipelines get the output size and not the raw size, because they work on samples that Bin
  // has already reduced.
  pipeline8_->SetSize(m.output_width, m.output_height);
  pipeline8_->SetOutputSize(m.output_width, m.output_height);
  pipeline16_->SetPattern(CImagePipeline16::kMonochromePattern);
  pipeline16_->SetSize(m.output_width, m.output_height);
  pipeline16_->SetOutputSize(m.output_width, m.output_height);
}

// GrabFrame compares this tick with the start of a read. After a change at 10000 ms, a read has to
// start later than 11500 ms to count as fresh.
void CCcdDevice::SettleFromNow() {
  params_.settle_tick = Now() + kSettleMs;
}

void CCcdDevice::SetAnalogGain(int gain) {
  SettingScope scope(setting_state_);
  SetAnalogGainLocked(gain);
}

// Before the read-out starts, the clamped gain is only stored, and SetModeLocked sends it later.
// Exposure, black level and data width work the same way.
void CCcdDevice::SetAnalogGainLocked(int gain) {
  params_.analog_gain = std::clamp(gain, kMinGain, kMaxGain);
  if (started_) {
    ops_->analog_gain(params_);
  }
}

void CCcdDevice::SetExposure(std::uint32_t rows) {
  SettingScope scope(setting_state_);
  SetExposureLocked(rows);
}

void CCcdDevice::SetExposureLocked(std::uint32_t rows) {
  params_.exposure_rows = rows;
  if (started_) {
    ops_->exposure(params_);
  }
}

void CCcdDevice::SetBlackLevel(int level) {
  SettingScope scope(setting_state_);
  SetBlackLevelLocked(level);
}

void CCcdDevice::SetBlackLevelLocked(int level) {
  params_.black_level = std::clamp(level, 0, kMaxBlackLevel);
  if (started_) {
    ops_->black_level(params_);
  }
}

void CCcdDevice::SetDataWidth(int bytes_per_sample) {
  SettingScope scope(setting_state_);
  SetDataWidthLocked(bytes_per_sample);
  // Done here and not in SetDataWidthLocked, because SetModeLocked calls that too and settles once
  // at its own end.
  SettleFromNow();
}

void CCcdDevice::SetDataWidthLocked(int bytes_per_sample) {
  params_.data_width = std::clamp(bytes_per_sample, 1, 2);
  if (started_) {
    ops_->data_width(params_);
  }
}

void CCcdDevice::SetFrameSpeed(int speed) {
  SettingScope scope(setting_state_);
  // The low byte is taken first and then clamped: 0 and 256 both become 1, and 9 becomes 5.
  params_.frame_speed = static_cast<std::uint8_t>(std::clamp(speed & 0xFF, 1, kMaxSpeed));
  ops_->frame_speed(params_);
  SettleFromNow();
}

// Takes no setting scope, because gamma acts only in the software pipelines and a frame being read
// stays valid. Both pipelines get it, so a later change of data width needs no update.
void CCcdDevice::SetGamma(int gamma) {
  params_.gamma = static_cast<std::uint8_t>(std::clamp(gamma & 0xFF, kMinGamma, kMaxGamma));
  pipeline8_->SetGamma(PipelineGamma(params_.gamma));
  pipeline16_->SetGamma(PipelineGamma(params_.gamma));
}

void CCcdDevice::SetContrast(int contrast) {
  params_.contrast = static_cast<std::uint8_t>(contrast & 0xFF);
  pipeline8_->SetContrast(PipelineContrast(params_.contrast));
  pipeline16_->SetContrast(PipelineContrast(params_.contrast));
}

void CCcdDevice::SetHorizontalMirror(bool on) {
  horizontal_mirror_ = on;
  ApplyMirrorFlags();
}

void CCcdDevice::SetVerticalMirror(bool on) {
  vertical_mirror_ = on;
  ApplyMirrorFlags();
}

// OutputStage takes a row mirror and a full turn, not a vertical flip, so the two switches are
// always translated together.
void CCcdDevice::ApplyMirrorFlags() {
  const MirrorFlags flags = MirrorFlagsFor(horizontal_mirror_, vertical_mirror_);
  params_.row_mirror = flags.row_mirror;
  params_.full_turn = flags.full_turn;
}

// Each speed step doubles the row time, from 74.58 at speed 1 (the default case) to 16 times that,
// 1193.28, at speed 5.
float CCcdDevice::GetRowTime() const {
  switch (params_.frame_speed.load()) {
    case 2:
      return 149.16f;
    case 3:
      return 298.32f;
    case 4:
      return 596.64f;
    case 5:
      return 1193.28f;
    default:
      return 74.58f;
  }
}

std::size_t CCcdDevice::FrameReadLength() const {
  const std::size_t bytes =
      static_cast<std::size_t>(params_.raw_sample_count.load()) * params_.data_width.load();
  // One block is always added for the header: samples that fill exactly 100 blocks ask for 101.
  return (bytes / kRawBlockBytes + 1) * kRawBlockBytes;
}

void CCcdDevice::AbortExposure() {
  // Clearing the flag while testing it makes a second call do nothing until another frame has
  // arrived.
  if (!frame_received_.exchange(false)) {
    return;
  }
  SettingScope scope(setting_state_);
  CloseLocked();
  platform::CurrentClock().SleepMs(kAbortPauseMs);
  // The restart sends the stored settings again and begins a new settle time.
  SetModeLocked(params_.mode);
}

// Takes no setting scope, so it neither waits for a setting being sent nor causes a frame to be
// rejected by itself.
void CCcdDevice::CancelRead() {
  pipe_->CancelRead();
}

void CCcdDevice::ReduceTo24Bit(std::span<std::uint8_t> output, int width, int height) {
  Reduce48To24(output, width, height);
}

int CCcdDevice::GrabFrame(std::span<std::uint8_t> raw, int& bytes_per_sample) {
  if (setting_state_.busy > 0) {
    return kGrabDiscarded;
  }
  // Noted before the data width is read. A setting sent from here on shows up in the last check as
  // a busy count or a new generation.
  const std::uint64_t generation = setting_state_.generation;
  const int b = params_.data_width;
  bytes_per_sample = b;
  params_.bytes_per_sample = b;
  // Computed from b rather than through FrameReadLength, so that the length and the reported
  // sample width agree even if the width changes meanwhile.
  const std::size_t n =
      (static_cast<std::size_t>(params_.raw_sample_count) * b / kRawBlockBytes + 1) *
      kRawBlockBytes;
  // A read waits for a whole exposure and read-out, and the transfer's own
  // time-out on top, before it counts the camera as silent.
  const double frame_ms = (static_cast<double>(params_.exposure_rows) + kCcdSensorHeight) *
                          static_cast<double>(GetRowTime()) / 1000.0;
  // An exposure of 53000 rows at speed 1 adds about 3953 ms to the default time-out. The cap
  // matters because converting a double too large for the integer type is undefined.
  pipe_->SetReadTimeout(static_cast<std::uint32_t>(
      std::min(frame_ms + CUsbPipe::kDefaultReadTimeoutMs, double{UINT32_MAX})));
  const std::uint64_t read_start = Now();
  params_.read_start_tick = read_start;
  const std::size_t read = pipe_->Read(raw, n);
  // Tells the camera the frame is taken, also after a failed read.
  pipe_->VendorRequest(ccd_request::kFrameDone, 0, 0, nullptr, 0);
  // A cancelled or timed-out read returns 0 bytes and ends here, as does a buffer smaller than n,
  // since Read never asks for more than the buffer holds.
  if (read != n) {
    return kGrabShortRead;
  }
  const std::uint64_t read_end = Now();
  params_.read_end_tick = read_end;
  // Set before the frame is judged, so even a discarded frame allows AbortExposure to act.
  frame_received_ = true;
  const bool fresh = params_.settle_tick < read_start;
  // With the settle tick at 11500, a read from 11000 to 12000 is discarded, while one from 11000
  // to 13500 took 2500 ms and is kept.
  if (!fresh && read_end - read_start <= kLongReadMs) {
    return kGrabDiscarded;
  }
  // A marker at the start of a later block means a second frame began inside
  // this one. A flat scene whose samples all read 0x88 (or 0x8888) looks the
  // same; the camera's protocol cannot tell them apart, so such a frame is
  // rejected too.
  if (const int markers = CheckFrameMarkers(raw.first(read)); markers != kGrabDone) {
    return markers;
  }
  if (setting_state_.busy > 0 || setting_state_.generation != generation) {
    return kGrabShortRead;
  }
  return kGrabDone;
}

void CCcdDevice::Bin(std::span<std::uint8_t> samples, int bytes_per_sample) {
  const int mode = params_.mode;
  const int code = params_.modes[static_cast<std::size_t>(mode)].bin_code;
  if (code == 0) {
    return;
  }
  // Code 1 sums 2 x 2 samples, any other nonzero code 4 x 4.
  const int n = code == 1 ? 2 : 4;
  const int ow = params_.output_width;
  const int oh = params_.output_height;
  const std::size_t rw = static_cast<std::size_t>(params_.raw_width.load());
  const std::size_t needed = rw * static_cast<std::size_t>(oh) * n * bytes_per_sample;
  // Too few samples for the whole raw area leave the buffer unbinned.
  if (samples.size() < needed) {
    return;
  }
  // Writing from the start is safe in place: every output sample lies at or
  // before the first of the samples it sums, and later outputs read later.
  std::uint8_t* s = samples.data();
  std::size_t out = 0;
  if (bytes_per_sample == 2) {
    for (int r = 0; r < oh; ++r) {
      for (int c = 0; c < ow; ++c) {
        std::uint32_t sum = 0;
        for (int dy = 0; dy < n; ++dy) {
          const std::uint8_t* row = s + ((static_cast<std::size_t>(r) * n + dy) * rw) * 2;
          for (int dx = 0; dx < n; ++dx) {
            const std::size_t at = (static_cast<std::size_t>(c) * n + dx) * 2;
            // Raw 16-bit samples have the high byte first: 0x12, 0x34 is 0x1234. The sums are
            // written back in that order, whereas RawToRgb reads host order, so a little-endian
            // host has to swap the bytes in between.
            sum += (std::uint32_t{row[at]} << 8) | row[at + 1];
          }
        }
        // Sixteen samples of 65535 add up to 1048560, which fits the 32-bit sum; only the result
        // is limited.
        sum = std::min<std::uint32_t>(sum, 0xFFFF);
        s[out++] = static_cast<std::uint8_t>(sum >> 8);
        s[out++] = static_cast<std::uint8_t>(sum & 0xFF);
      }
    }
  } else {
    for (int r = 0; r < oh; ++r) {
      for (int c = 0; c < ow; ++c) {
        std::uint32_t sum = 0;
        for (int dy = 0; dy < n; ++dy) {
          const std::uint8_t* row = s + (static_cast<std::size_t>(r) * n + dy) * rw;
          for (int dx = 0; dx < n; ++dx) {
            sum += row[static_cast<std::size_t>(c) * n + dx];
          }
        }
        // Binning adds and does not average, so it brightens the picture: four samples of 50 give
        // 200, and four of 70 give 280, stored as 255.
        s[out++] = static_cast<std::uint8_t>(std::min<std::uint32_t>(sum, 0xFF));
      }
    }
  }
}

void CCcdDevice::RawToRgb(std::span<const std::uint8_t> samples, int bytes_per_sample,
                          std::span<std::uint8_t> output, int& output_unit) {
  const int b = bytes_per_sample == 2 ? 2 : 1;
  output_unit = 3 * b;
  const int w = params_.output_width;
  const int h = params_.output_height;
  const std::size_t pixels = static_cast<std::size_t>(w) * h;
  const std::size_t row_bytes = static_cast<std::size_t>(w) * 3 * b;
  const bool row_mirror = params_.row_mirror != 0;
  const bool full_turn = params_.full_turn != 0;
  // An output that is too small is left untouched and neither callback runs, though output_unit is
  // already set.
  if (output.size() < row_bytes * h) {
    return;
  }
  const std::span<std::uint8_t> out = output.first(row_bytes * h);

  int done = 0;
  if (b == 2) {
    const std::span<const std::uint16_t> in16(
        reinterpret_cast<const std::uint16_t*>(samples.data()),
        std::min(pixels, samples.size() / 2));
    const std::span<std::uint16_t> out16(reinterpret_cast<std::uint16_t*>(output.data()),
                                         pixels * 3);
    done = pipeline16_->Demosaic(in16, out16, w, w * 3);
    if (done == 1) {
      // The internal callback sees the picture before the output stage and before the rows are
      // flipped. A Demosaic result other than 1 skips both the callback and the output stage.
      if (internal_callback_) {
        internal_callback_(output.data());
      }
      pipeline16_->OutputStage(out16, w * 3, 3, row_mirror, full_turn);
    }
  } else {
    done = pipeline8_->Demosaic(samples.first(std::min(pixels, samples.size())), out, w, w * 3);
    if (done == 1) {
      if (internal_callback_) {
        internal_callback_(output.data());
      }
      pipeline8_->OutputStage(out, w * 3, 3, row_mirror, full_turn);
    }
  }

  // The output is a bottom-up bitmap.
  for (int i = 0; i < h / 2; ++i) {
    // Swaps row i with row h - 1 - i. With five rows, 0 and 4 change places, then 1 and 3, and row
    // 2 stays.
    std::swap_ranges(out.begin() + static_cast<std::ptrdiff_t>(i * row_bytes),
                     out.begin() + static_cast<std::ptrdiff_t>((i + 1) * row_bytes),
                     out.begin() + static_cast<std::ptrdiff_t>((h - 1 - i) * row_bytes));
  }
  if (user_callback_) {
    user_callback_(output.data());
  }
}

}  // namespace drivers
