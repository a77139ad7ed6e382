/*
 * Answers the colour camera's vendor requests and computes its frames from the settings they leave
 * behind. Requests that restart the exposure record the clock time through Arm, and FrameReadyMs
 * adds exposure and read-out to it. While streaming, NextFrame hands out pixels that FrameBytes
 * builds with SampleAt and caches until Invalidate empties them. A host must start read-out before
 * it sets a window, since a start leaves window mode.
 */
#include "sim/xav_model.h"

#include <algorithm>
#include <cmath>

#include "platform/clock.h"
#include "sim/simulated_bus.h"

namespace sim {
namespace {

struct ModeCode {
  std::uint16_t value;
  int mode;
  bool subsample;
};
constexpr ModeCode kModeCodes[] = {
    {192, 0, true},  {198, 1, true},  {199, 2, true},  {200, 3, true},
    {201, 1, false}, {202, 2, false}, {203, 3, false},
};
constexpr int kModeWidth[] = {2592, 1280, 1024, 640};
constexpr int kModeHeight[] = {1944, 960, 768, 480};
// Microseconds per row before the speed factor, by mode, subsampled or not.
constexpr double kBaseRowUs[4][2] = {{3492, 3492}, {2832, 2180}, {2576, 1924}, {3556, 1540}};
constexpr std::uint16_t kFirstSpeedValue = 160;
constexpr int kMaxSpeed = 2;
constexpr int kMaxGain = 180;
// The host adds these offsets to the window origin and HandleControl subtracts them: index 108 and
// value 149 mean origin (100, 100).
constexpr int kWindowXOffset = 8;
constexpr int kWindowYOffset = 49;
// Sample units per unit of reflectance, microsecond of exposure and linear
// gain: a white patch reads about 110 at the driver's defaults in 640 x 480.
constexpr double kResponse = 1.0 / 8000.0;
// The sensor's black level: a dark frame reads 4 and 5, so that the ripple
// alone never looks like hot pixels.
constexpr double kBlackLevel = 4;

constexpr XavModel::Rgb kPatches[XavModel::kPatchColumns * XavModel::kPatchRows] = {
    {200, 200, 200}, {200, 40, 40},  {40, 200, 40},  {40, 40, 200},
    {120, 120, 120}, {40, 200, 200}, {200, 40, 200}, {200, 200, 40},
};

}  // namespace

XavModel::XavModel() = default;

std::uint16_t XavModel::VendorId() const {
  return kQuorvelVendorId;
}
std::uint16_t XavModel::ProductId() const {
  return kXavProductId;
}

int XavModel::FrameWidth() const {
  return settings_.mode == 4 ? settings_.window_width : kModeWidth[settings_.mode];
}

int XavModel::FrameHeight() const {
  return settings_.mode == 4 ? settings_.window_height : kModeHeight[settings_.mode];
}

// The window uses the row time of mode 0. At 640 x 480 subsampled and speed 1 a row takes 1540 /
// 18, about 85.6 us, or 1540 / 24, about 64.2 us, with the k2803 answer; the other answers share
// the first row of divisors.
double XavModel::RowTimeUs() const {
  const int mode = settings_.mode == 4 ? 0 : settings_.mode;
  const double base = kBaseRowUs[mode][settings_.subsample ? 1 : 0];
  const bool old_chip = chip_answer_ == ChipAnswer::k2803;
  static constexpr double kDivisors[2][3] = {{36, 18, 9}, {48, 24, 12}};
  return base / kDivisors[old_chip ? 1 : 0][settings_.speed];
}

double XavModel::GainFactor(int code) {
  return code / 40.0;
}

// Multiplies before dividing to keep integer precision: position (1000, 1000) gives column 4000 /
// 2592 = 1 and row 2000 / 1944 = 1, so index 5. The clamp keeps positions outside the sensor
// within the table.
int XavModel::PatchIndex(int sensor_x, int sensor_y) {
  const int column = std::clamp(sensor_x * kPatchColumns / kSensorWidth, 0, kPatchColumns - 1);
  const int row = std::clamp(sensor_y * kPatchRows / kSensorHeight, 0, kPatchRows - 1);
  return row * kPatchColumns + column;
}

XavModel::Rgb XavModel::PatchColour(int index) {
  return kPatches[index];
}

XavModel::Rgb XavModel::PatchAt(int sensor_x, int sensor_y) {
  return kPatches[PatchIndex(sensor_x, sensor_y)];
}

// Window positions map one to one once the origin is added; the other modes stretch over the whole
// sensor, so x = 320 of 640 lands on 1296.
std::pair<int, int> XavModel::SensorPosition(int x, int y) const {
  if (settings_.mode == 4)
    return {settings_.window_x + x, settings_.window_y + y};
  return {x * kSensorWidth / FrameWidth(), y * kSensorHeight / FrameHeight()};
}

std::uint8_t XavModel::SampleAt(int x, int y) const {
  if (hot_column_step_ > 0 && x % hot_column_step_ == 0)
    return 255;
  for (const auto& [hx, hy] : hot_pixels_) {
    if (hx == x && hy == y)
      return 255;
  }
  // RGGB: red at even row and column, blue at odd row and column.
  const int channel = (y & 1) == 0 ? ((x & 1) == 0 ? 0 : 1) : ((x & 1) == 0 ? 1 : 2);
  const auto [sx, sy] = SensorPosition(x, y);
  const double exposure_us = settings_.exposure_rows * RowTimeUs();
  const double signal = PatchAt(sx, sy)[static_cast<std::size_t>(channel)] *
                        illuminant_[static_cast<std::size_t>(channel)] * exposure_us *
                        GainFactor(settings_.gain) * kResponse;
  // A white patch at 640 x 480, subsampled, with 52 rows, speed 1 and gain 40 gives 200 x 4449 /
  // 8000 = 111.2, cut to 111, so the sample is 115 or 116.
  const double value = kBlackLevel + std::trunc(signal) + ((x >> 1) & 1);
  return static_cast<std::uint8_t>(std::min(value, 255.0));
}

// Derived from the current settings on each call and rounded up so that a frame is not ready
// early: 52 + 480 rows of 85.6 us make 45.5 ms, so 46 ms after arming.
std::uint64_t XavModel::FrameReadyMs() const {
  const double total_us =
      (static_cast<double>(settings_.exposure_rows) + FrameHeight()) * RowTimeUs();
  return armed_ms_ + static_cast<std::uint64_t>(std::ceil(total_us / 1000.0));
}

void XavModel::SetIlluminant(double red, double green, double blue) {
  illuminant_ = {red, green, blue};
  Invalidate();
}

void XavModel::SetHotColumns(int step) {
  hot_column_step_ = step;
  Invalidate();
}

void XavModel::AddHotPixel(int x, int y) {
  hot_pixels_.emplace_back(x, y);
  Invalidate();
}

ControlReply XavModel::HandleControl(const drivers::ControlSetup& setup,
                                     std::span<std::uint8_t> data) {
  ControlReply reply;
  const std::uint64_t now = platform::CurrentClock().NowMs();
  Settings& s = settings_;
  if (setup.DeviceToHost()) {
    if (setup.request != kRequestChipVersion || setup.index != kIndexChipVersion) {
      reply.stall = true;
      return reply;
    }
    std::array<std::uint8_t, 2> answer{};
    switch (chip_answer_) {
      case ChipAnswer::k2403:
        answer = {0x24, 0x03};
        break;
      case ChipAnswer::k2803:
        answer = {0x28, 0x03};
        break;
      case ChipAnswer::kUnknown:
        answer = {0x31, 0x07};
        break;
      case ChipAnswer::kNone:
        return reply;  // an empty data stage
    }
    const std::size_t n = std::min(data.size(), answer.size());
    std::copy_n(answer.begin(), n, data.begin());
    reply.length = static_cast<int>(n);
    return reply;
  }
  switch (setup.request) {
    case kRequestAck:
      if (s.streaming && now >= FrameReadyMs())
        Arm(now);
      return reply;
    case kRequestStart:
      for (const ModeCode& code : kModeCodes) {
        if (code.value != setup.value)
          continue;
        s.mode = code.mode;
        s.subsample = code.subsample;
        s.streaming = true;
        Arm(now);
        Invalidate();
        reply.ends_pending_read = true;
        return reply;
      }
      break;
    case kRequestStop:
      s.streaming = false;
      reply.ends_pending_read = true;
      return reply;
    case kRequestSpeed:
      if (setup.value < kFirstSpeedValue || setup.value > kFirstSpeedValue + kMaxSpeed)
        break;
      if (const int speed = setup.value - kFirstSpeedValue; speed != s.speed) {
        s.speed = speed;
        Arm(now);
        Invalidate();
      }
      return reply;
    case kRequestWindowStart:
      if (setup.value < kWindowYOffset || setup.index < kWindowXOffset)
        break;
      // Stores the origin alone; the size request checks its limits against it and then switches
      // to the window, so the origin has to come first.
      s.window_x = setup.index - kWindowXOffset;
      s.window_y = setup.value - kWindowYOffset;
      return reply;
    case kRequestWindowSize:
      if (setup.index == 0 || setup.value == 0 || s.window_x + setup.index > kSensorWidth ||
          s.window_y + setup.value > kSensorHeight) {
        break;
      }
      s.window_width = setup.index;
      s.window_height = setup.value;
      s.mode = 4;
      Arm(now);
      Invalidate();
      return reply;
    case kRequestRegister:
      switch (setup.index) {
        case kIndexTiming:
          s.timing = setup.value;
          return reply;
        case kIndexGain: {
          int code = setup.value;
          if (setup.value > 63) {
            // Above 63 the low byte stays 63 and the high byte carries the excess: code 100
            // arrives as 37 x 256 + 63 = 9535, and 37 + 63 gives 100 again.
            if ((setup.value & 0xFF) != 63)
              break;
            code = (setup.value >> 8) + 63;
          }
          if (code < 1 || code > kMaxGain)
            break;
          s.gain = code;
          // Gain alters pixel values but not timing, so the cache is dropped and the exposure runs
          // on.
          Invalidate();
          return reply;
        }
        case kIndexExposure:
          if (setup.value == 0)
            break;
          if (setup.value != s.exposure_rows) {
            s.exposure_rows = setup.value;
            Arm(now);
            Invalidate();
          }
          return reply;
        default:
          break;
      }
      break;
    default:
      break;
  }
  // Rejected host-to-device requests end here: a break in the inner switch only leaves that
  // switch, and the outer one then breaks too.
  reply.stall = true;
  return reply;
}

const std::vector<std::uint8_t>& XavModel::FrameBytes() {
  // An empty cache means the frame must be built; a built one holds at least its 512 header bytes,
  // so it is never empty.
  if (!cached_.empty())
    return cached_;
  const int w = FrameWidth();
  const int h = FrameHeight();
  cached_.assign(kHeaderBytes + static_cast<std::size_t>(w) * h, 0);
  std::fill_n(cached_.begin(), kMarkerLength, kMarkerByte);
  std::uint8_t* out = cached_.data() + kHeaderBytes;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      *out++ = SampleAt(x, y);
  }
  return cached_;
}

std::optional<SimulatedFrame> XavModel::NextFrame(std::uint64_t now_ms) {
  if (!settings_.streaming)
    return std::nullopt;
  SimulatedFrame frame;
  frame.bytes = FrameBytes();
  // A frame that was ready earlier counts as ready now. Nothing is re-armed here, so until a
  // request does that, another call returns the same exposure.
  frame.ready_ms = std::max(FrameReadyMs(), now_ms);
  return frame;
}

}  // namespace sim
