/*
 * Turns camera settings into USB vendor requests and reads raw frames back, for a CCD and a CMOS
 * model that differ in clamps, registers and frame checks. Setters clamp a value and store it in
 * an atomic; those that reach the camera send it under a SettingScope, and SetMode sends gain and
 * exposure again at each start. GrabFrame takes no lock: it checks busy_, settings_generation_ and
 * settle_until_ms_ to reject a frame that a change may have spoiled. RawToRgb then spreads the
 * grey samples over three channels and runs the callbacks.
 */
#include "drivers/common/basic_camera_device.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/clock.h"

namespace drivers {
namespace {

struct ModeSize {
  int output_width, output_height, raw_width, raw_height;
};

// Each CCD mode reads the full 1360 x 1024 frame. RawToRgb copies just the top left output-sized
// part at the raw row stride, so any reduction has to be done in place on the samples beforehand.
constexpr std::array<ModeSize, 3> kCcdModes{{
    {1360, 1024, 1360, 1024},
    {680, 512, 1360, 1024},
    {340, 250, 1360, 1024},
}};
// The index is the mode number, and kModeValues in SendStart and kBase in GetRowTime use it too,
// so a mode added here needs an entry in both.
constexpr std::array<ModeSize, 5> kCmosModes{{
    {2592, 1944, 2592, 1944},
    {1280, 960, 1280, 960},
    {1024, 768, 1024, 768},
    {640, 480, 640, 480},
    {640, 480, 640, 480},  // the region of interest
}};

// Vendor requests both cameras understand.
constexpr BYTE kRequestFrameDone = 179;
constexpr BYTE kRequestStart = 180;
constexpr BYTE kRequestSpeed = 181;
constexpr BYTE kRequestChipVersion = 182;
constexpr BYTE kRequestRegister = 183;
constexpr BYTE kRequestDataWidth = 185;
constexpr BYTE kRequestStop = 187;
constexpr WORD kCommandBytes = 10;

std::uint64_t Now() {
  return platform::CurrentClock().NowMs();
}

}  // namespace

// The lock is a member, so it is taken before the constructor body raises busy_, and released
// after busy_ falls. The generation is not lowered again, which lets GrabFrame notice a setting
// that began and ended within one read. The mutex is not recursive: code inside a scope may call
// the Send helpers, which take no lock, but not another setter that opens a scope.
class CBasicCameraDevice::SettingScope {
 public:
  explicit SettingScope(CBasicCameraDevice& device)
      : device_(device), lock_(device.settings_mutex_) {
    ++device_.busy_;
    ++device_.settings_generation_;
  }
  ~SettingScope() { --device_.busy_; }
  SettingScope(const SettingScope&) = delete;
  SettingScope& operator=(const SettingScope&) = delete;

 private:
  CBasicCameraDevice& device_;
  std::lock_guard<std::mutex> lock_;
};

// A good read has a run of kFrameMarker bytes at its start and at no later block boundary. A read
// shorter than the marker gives kGrabNoMarker, and a short tail does not count as a marker.
int CheckFrameMarkers(std::span<const std::uint8_t> read) {
  auto starts_with_marker = [&](std::size_t offset) {
    if (offset + kFrameMarkerBytes > read.size())
      return false;
    return std::all_of(read.begin() + static_cast<std::ptrdiff_t>(offset),
                       read.begin() + static_cast<std::ptrdiff_t>(offset + kFrameMarkerBytes),
                       [](std::uint8_t b) { return b == kFrameMarker; });
  };
  if (!starts_with_marker(0))
    return kGrabNoMarker;
  for (std::size_t block = kRawBlockBytes; block < read.size(); block += kRawBlockBytes) {
    if (starts_with_marker(block))
      return kGrabMarkerInside;
  }
  return kGrabDone;
}

CBasicCameraDevice::CBasicCameraDevice(ModelKind kind)
    : kind_(kind),
      pipe_(std::make_unique<CUsbPipe>(0x0547, kind == ModelKind::kMonoCcd ? 0xD006 : 0xC004,
                                       kind == ModelKind::kMonoCcd
                                           ? CUsbPipe::ReadLength::kExact
                                           : CUsbPipe::ReadLength::kWholeBlocksPlusOne)),
      analog_gain_(kind == ModelKind::kMonoCcd ? 180 : 40),
      frame_speed_(kind == ModelKind::kMonoCcd ? 2 : 1),
      exposure_(kind == ModelKind::kMonoCcd ? 68 : 52) {
  PrepareMode();
}

CBasicCameraDevice::~CBasicCameraDevice() = default;

// A mode out of range is refused on the CCD but lowered to the last one on the CMOS: mode 7
// returns 0 on the first and becomes 4 on the second.
int CBasicCameraDevice::Open(FrameCallback user, FrameCallback internal, int mode) {
  user_callback_ = std::move(user);
  internal_callback_ = std::move(internal);
  int m = mode & 0xFF;
  if (IsCcd() && m >= static_cast<int>(kCcdModes.size()))
    return 0;
  if (!IsCcd())
    m = std::min(m, static_cast<int>(kCmosModes.size()) - 1);
  mode_ = m;
  PrepareMode();
  return pipe_->Open() ? 1 : 0;
}

void CBasicCameraDevice::Start() {
  settle_until_ms_ = Now();
  SetMode(mode_);
}

// With started_ cleared, SendGain and SendExposure do nothing, so later values wait for SetMode.
// pipe_ is not closed here, which lets AbortExposure restart the camera straight away.
void CBasicCameraDevice::Close() {
  SettingScope scope(*this);
  BYTE zeros[kCommandBytes] = {};
  pipe_->VendorRequest(kRequestStop, 0, 0, zeros, kCommandBytes);
  started_ = false;
}

void CBasicCameraDevice::PrepareMode() {
  const ModeSize size = IsCcd() ? kCcdModes[static_cast<std::size_t>(mode_.load())]
                                : kCmosModes[static_cast<std::size_t>(mode_.load())];
  output_width_ = size.output_width;
  output_height_ = size.output_height;
  raw_width_ = size.raw_width;
  raw_height_ = size.raw_height;
}

void CBasicCameraDevice::SetMode(int mode) {
  {
    SettingScope scope(*this);
    int m = mode & 0xFF;
    m = IsCcd() ? std::min(m, static_cast<int>(kCcdModes.size()) - 1)
                : std::min(m, static_cast<int>(kCmosModes.size()) - 1);
    mode_ = m;
    SendStart();
    // This must come before SendGain and SendExposure, which return at once while started_ is
    // false.
    started_ = true;
    PrepareMode();
    if (!IsCcd()) {
      BYTE zeros[kCommandBytes] = {};
      pipe_->VendorRequest(kRequestSpeed, static_cast<WORD>(160 + frame_speed_), 0, zeros,
                           kCommandBytes);
    }
    SendGain();
    if (IsCcd()) {
      BYTE zeros[kCommandBytes] = {};
      pipe_->VendorRequest(kRequestDataWidth, data_width_ == 2 ? 5 : 10, 0, zeros, kCommandBytes);
      pipe_->VendorRequest(kRequestRegister, static_cast<WORD>(black_level_), 2, zeros,
                           kCommandBytes);
    }
    SendExposure();
  }
  SettleFor(IsCcd() ? kCcdSettleMs : kCmosSettleMs);
}

void CBasicCameraDevice::SendStart() {
  BYTE zeros[kCommandBytes] = {};
  if (IsCcd()) {
    pipe_->VendorRequest(kRequestStart, 10, 0, zeros, kCommandBytes);
    return;
  }
  static constexpr WORD kModeValues[] = {192, 198, 199, 200, 192};
  pipe_->VendorRequest(kRequestStart, kModeValues[mode_], 0, zeros, kCommandBytes);
  pipe_->VendorRequest(kRequestFrameDone, 0, 0, zeros, kCommandBytes);
  pipe_->VendorRequest(kRequestRegister, mode_ == 0 ? 160 : 25, 6, nullptr, 0);
  BYTE version[kCommandBytes] = {};
  WORD length = kCommandBytes;
  pipe_->VendorRequestIn(kRequestChipVersion, 0, 17, version, &length);
}

void CBasicCameraDevice::SendGain() {
  if (!started_)
    return;
  BYTE zeros[kCommandBytes] = {};
  const int code = analog_gain_;
  if (IsCcd()) {
    pipe_->VendorRequest(kRequestRegister, static_cast<WORD>(code), 1, zeros, kCommandBytes);
  } else {
    // Codes up to 63 go out unchanged; above that the low byte stays 63 and the high byte counts
    // the excess. Code 64 gives 256 + 63 = 319, and the top code 180 gives 117 * 256 + 63 = 30015.
    const int value = code < 64 ? code : (code - 63) * 256 + 63;
    pipe_->VendorRequest(kRequestRegister, static_cast<WORD>(value), 53, zeros, kCommandBytes);
  }
}

void CBasicCameraDevice::SendExposure() {
  if (!started_)
    return;
  BYTE zeros[kCommandBytes] = {};
  const std::uint32_t rows = exposure_;
  // The CCD takes the exposure as a remainder and a count of 1068 rows: 2500 rows send 364 to
  // register 99 and 2 to register 98. The CMOS has one register for it, so SetExposure keeps the
  // value within 65535.
  if (IsCcd()) {
    pipe_->VendorRequest(kRequestRegister, static_cast<WORD>(rows % 1068), 99, zeros,
                         kCommandBytes);
    pipe_->VendorRequest(kRequestRegister, static_cast<WORD>(rows / 1068), 98, zeros,
                         kCommandBytes);
  } else {
    pipe_->VendorRequest(kRequestRegister, static_cast<WORD>(rows), 9, zeros, kCommandBytes);
  }
}

void CBasicCameraDevice::SettleFor(std::uint64_t ms) {
  settle_until_ms_ = Now() + ms;
}

void CBasicCameraDevice::SetAnalogGain(int code) {
  {
    SettingScope scope(*this);
    // The mask comes before the clamp, so on the CMOS a code of 256 becomes 0 and then 1, while
    // 200 becomes 180.
    analog_gain_ = IsCcd() ? std::clamp(code & 0xFFFF, 1, 1023) : std::clamp(code & 0xFF, 1, 180);
    SendGain();
  }
  if (!IsCcd())
    SettleFor(kCmosSettleMs);
}

void CBasicCameraDevice::SetExposure(std::uint32_t rows) {
  {
    SettingScope scope(*this);
    exposure_ = IsCcd() ? rows : std::clamp<std::uint32_t>(rows, 1, 65535);
    SendExposure();
  }
  if (!IsCcd())
    SettleFor(kCmosSettleMs);
}

// The result is in microseconds, as ReadTimeoutMs divides rows times this by 1000 to get
// milliseconds. Each speed step doubles it; CMOS mode 1 at speed 1 gives 2180 / 18, about 121.
float CBasicCameraDevice::GetRowTime() const {
  if (IsCcd()) {
    switch (frame_speed_) {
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
  static constexpr float kBase[] = {3492, 2180, 1924, 1540, 3492};
  static constexpr float kDivisor[] = {36, 18, 9};
  const int speed = frame_speed_;
  if (speed < 0 || speed > 2)
    return 1.0f;
  return kBase[mode_] / kDivisor[speed];
}

void CBasicCameraDevice::SetFrameSpeed(int speed) {
  {
    SettingScope scope(*this);
    int s = speed & 0xFF;
    BYTE zeros[kCommandBytes] = {};
    if (IsCcd()) {
      frame_speed_ = std::clamp(s, 1, 5);
      pipe_->VendorRequest(kRequestSpeed, static_cast<WORD>(159 + frame_speed_), 0, zeros,
                           kCommandBytes);
    } else if (started_) {
      frame_speed_ = std::min(s, 2);
      pipe_->VendorRequest(kRequestSpeed, static_cast<WORD>(160 + frame_speed_), 0, zeros,
                           kCommandBytes);
    }
  }
  SettleFor(kCcdSettleMs);
}

void CBasicCameraDevice::SetGamma(int gamma) {
  gamma_ = std::clamp(gamma & 0xFF, 20, 150);
}

void CBasicCameraDevice::SetDataWidth(int bytes_per_sample) {
  if (!IsCcd())
    return;
  {
    SettingScope scope(*this);
    data_width_ = std::clamp(bytes_per_sample, 1, 2);
    if (started_) {
      BYTE zeros[kCommandBytes] = {};
      pipe_->VendorRequest(kRequestDataWidth, data_width_ == 2 ? 5 : 10, 0, zeros, kCommandBytes);
    }
  }
  SettleFor(kCcdSettleMs);
}

void CBasicCameraDevice::SetBlackLevel(int level) {
  SettingScope scope(*this);
  black_level_ = std::clamp(level, 0, 255);
  if (started_) {
    BYTE zeros[kCommandBytes] = {};
    pipe_->VendorRequest(kRequestRegister, static_cast<WORD>(black_level_), 2, zeros,
                         kCommandBytes);
  }
}

void CBasicCameraDevice::AbortExposure() {
  // The exchange uses up the flag, so nothing happens unless a frame has arrived since the last
  // abort. Close and SetMode each take the settings lock, so this method must not hold it around
  // them.
  if (!frame_received_.exchange(false))
    return;
  Close();
  SetMode(mode_);
}

void CBasicCameraDevice::SetGains(int red, int green, int blue) {
  gains_[0] = red;
  gains_[1] = green;
  gains_[2] = blue;
}

void CBasicCameraDevice::GetGains(int* red, int* green, int* blue) {
  if (red != nullptr)
    *red = gains_[0];
  if (green != nullptr)
    *green = gains_[1];
  if (blue != nullptr)
    *blue = gains_[2];
}

// The exposure time is added to the default timeout so that a long exposure is not cut off: 10000
// rows at 149.16 add about 1492 ms. The cap keeps the conversion to uint32_t in range.
std::uint32_t CBasicCameraDevice::ReadTimeoutMs() const {
  const double exposure_ms = static_cast<double>(exposure_.load()) * GetRowTime() / 1000.0;
  return static_cast<std::uint32_t>(
      std::min(exposure_ms + CUsbPipe::kDefaultReadTimeoutMs, double{UINT32_MAX}));
}

int CBasicCameraDevice::GrabFrame(std::span<std::uint8_t> raw, int& bytes_per_sample) {
  if (busy_ > 0)
    return kGrabDiscarded;
  const int b = IsCcd() ? data_width_.load() : 1;
  bytes_per_sample = b;
  const std::size_t samples = static_cast<std::size_t>(raw_width_) * raw_height_ * b;
  // Division plus one gives whole blocks, with a full extra block when the samples already fill
  // them exactly.
  const std::size_t length = IsCcd() ? (samples / kRawBlockBytes + 1) * kRawBlockBytes : samples;
  const std::uint64_t generation = settings_generation_;

  const std::uint64_t read_start = Now();
  pipe_->SetReadTimeout(ReadTimeoutMs());
  const std::size_t read = pipe_->Read(raw, length);
  pipe_->VendorRequest(kRequestFrameDone, 0, 0, nullptr, 0);
  const std::size_t expected = std::min(pipe_->ReadRequestLength(length), raw.size());
  if (IsCcd() ? read != expected : read == 0)
    return kGrabShortRead;

  const std::uint64_t read_end = Now();
  frame_received_ = true;
  // On the CCD with a deadline of 5000, a read from 4000 to 5800 took 1800 ms and is dropped,
  // while one from 4000 to 6500 took 2500 ms and is kept.
  const std::uint64_t settle = settle_until_ms_;
  if (IsCcd()) {
    // A frame that began before the camera settled is dropped, unless its read
    // took so long that it was a long exposure begun afterwards.
    if (!(settle < read_start) && read_end - read_start <= kCcdLongReadMs)
      return kGrabDiscarded;
  } else if (read_start <= settle) {
    return kGrabDiscarded;
  }
  const int markers = CheckFrameMarkers(raw.first(read));
  if (markers != kGrabDone)
    return markers;
  if (busy_ > 0 || settings_generation_ != generation)
    return kGrabShortRead;
  return kGrabDone;
}

// Copies each grey sample to three channels, then flips the rows in place. internal_callback_ runs
// before the flip and user_callback_ after it, so they receive opposite row orders. If a buffer is
// too small neither runs, though output_unit is already set.
void CBasicCameraDevice::RawToRgb(std::span<const std::uint8_t> samples, int bytes_per_sample,
                                  std::span<std::uint8_t> output, int& output_unit) {
  const int w = output_width_, h = output_height_, raw_w = raw_width_;
  const int b = bytes_per_sample == 2 ? 2 : 1;
  output_unit = 3 * b;
  const std::size_t row_bytes = static_cast<std::size_t>(w) * 3 * b;
  if (output.size() < row_bytes * h)
    return;
  if (samples.size() <
      static_cast<std::size_t>(raw_w) * (h - 1) * b + static_cast<std::size_t>(w) * b) {
    return;
  }
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* in = samples.data() + static_cast<std::size_t>(y) * raw_w * b;
    std::uint8_t* out = output.data() + static_cast<std::size_t>(y) * row_bytes;
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < 3; ++c)
        std::memcpy(out + (x * 3 + c) * b, in + x * b, b);
    }
  }
  if (internal_callback_)
    internal_callback_(output.data());
  for (int i = 0; i < h / 2; ++i) {
    std::uint8_t* top = output.data() + static_cast<std::size_t>(i) * row_bytes;
    std::uint8_t* bottom = output.data() + static_cast<std::size_t>(h - 1 - i) * row_bytes;
    std::swap_ranges(top, top + row_bytes, bottom);
  }
  if (user_callback_)
    user_callback_(output.data());
}

// Keeps the high byte of every little-endian 16-bit sample.
void CBasicCameraDevice::ReduceTo24Bit(std::span<std::uint8_t> output, int width, int height) {
  const std::size_t samples = static_cast<std::size_t>(width) * height * 3;
  if (output.size() < samples * 2)
    return;
  // This works in place because the read index 2 * i + 1 stays ahead of the write index i.
  for (std::size_t i = 0; i < samples; ++i)
    output[i] = output[2 * i + 1];
}

}  // namespace drivers
