/*
 * Plays the camera side of the monochrome protocol: HandleControl turns requests into settings,
 * and frames are computed from those settings and the clock. Changes to exposure, speed or sample
 * width call Arm, which restarts the exposure that FrameReadyMs measures, while gain and black
 * level just empty the cached frame. NextFrame refills it through FrameBytes and SampleAt, and
 * returns nothing unless read-out has been started.
 */
#include "sim/xomii_model.h"

#include <algorithm>
#include <cmath>

#include "platform/clock.h"
#include "sim/simulated_bus.h"

namespace sim {
namespace {

constexpr std::uint16_t kStartValue = 10;
constexpr std::uint16_t kFirstSpeedValue = 160;  // speed 1
constexpr int kMaxSpeed = 5;
constexpr std::uint16_t kEightBitValue = 10;
constexpr std::uint16_t kSixteenBitValue = 5;
constexpr int kMaxGain = 1023;
constexpr int kMaxBlackLevel = 255;
// 16-bit sample units per unit of reflectance, microsecond of exposure and
// linear gain: a full-reflectance spot reaches about half scale at the
// driver's default exposure (68 rows at speed 2) and gain (180).
constexpr double kResponse = 0.003;
// 16-bit units of offset per black-level step.
constexpr int kBlackLevelUnit = 8;

}  // namespace

XomIIModel::XomIIModel() = default;

std::uint16_t XomIIModel::VendorId() const {
  return kQuorvelVendorId;
}
std::uint16_t XomIIModel::ProductId() const {
  return kXomIIProductId;
}

// Each speed step doubles the row time, and speed 1 is served by the default branch.
double XomIIModel::RowTimeUs(int speed) {
  switch (speed) {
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

// Divides by 20 because the decibels describe amplitude: code 180 is 6 + 6.318 = 12.318 dB, a
// factor of about 4.13.
double XomIIModel::GainFactor(int gain) {
  return std::pow(10.0, (6.0 + 0.0351 * gain) / 20.0);
}

// Spans 32 to 255: dividing by kWidth - 1 lets the last column reach the full 160, and the odd
// bands add 63.
int XomIIModel::Reflectance(int x, int y) {
  return 32 + (x * 160) / (kWidth - 1) + ((y / 128) % 2) * 63;
}

std::uint16_t XomIIModel::SampleAt(int x, int y) const {
  if (flat_) {
    return *flat_;
  }
  const double exposure_us = settings_.exposure_rows * RowTimeUs(settings_.speed);
  const double signal = Reflectance(x, y) * exposure_us * GainFactor(settings_.gain) * kResponse;
  // The ripple is a fixed pattern of the read-out: it also keeps ten equal
  // bytes, which the host would take for a frame marker, out of the scene.
  const double value = settings_.black_level * kBlackLevelUnit + std::trunc(signal) + (x & 3) * 256;
  // At x = 1359, y = 128 and default settings the signal is about 32040, to which the black level
  // adds 16 and the ripple 768. Ripple steps of 256 change the high byte, so they survive in 8-bit
  // frames.
  return static_cast<std::uint16_t>(std::min(value, 65535.0));
}

std::uint64_t XomIIModel::FrameReadyMs() const {
  const double row_us = RowTimeUs(settings_.speed);
  const double total_us = (static_cast<double>(settings_.exposure_rows) + kHeight) * row_us;
  return armed_ms_ + static_cast<std::uint64_t>(std::ceil(total_us / 1000.0));
}

void XomIIModel::SetFlatScene(std::optional<std::uint16_t> sample) {
  flat_ = sample;
  Invalidate();
}

void XomIIModel::Arm(std::uint64_t now_ms) {
  armed_ms_ = now_ms;
}

ControlReply XomIIModel::HandleControl(const drivers::ControlSetup& setup,
                                       std::span<std::uint8_t>) {
  ControlReply reply;
  if (setup.DeviceToHost()) {
    reply.stall = true;
    return reply;
  }
  const std::uint64_t now = platform::CurrentClock().NowMs();
  Settings& s = settings_;
  switch (setup.request) {
    case kRequestAck:
      if (s.streaming && now >= FrameReadyMs()) {
        Arm(now);
      }
      return reply;
    case kRequestStart:
      if (setup.value != kStartValue) {
        break;
      }
      s.streaming = true;
      Arm(now);
      reply.ends_pending_read = true;
      return reply;
    case kRequestStop:
      s.streaming = false;
      reply.ends_pending_read = true;
      return reply;
    case kRequestSpeed:
      if (setup.value < kFirstSpeedValue || setup.value >= kFirstSpeedValue + kMaxSpeed) {
        break;
      }
      // Value 160 is speed 1, hence the + 1. Resending the current speed leaves the exposure
      // running.
      if (const int speed = setup.value - kFirstSpeedValue + 1; speed != s.speed) {
        s.speed = speed;
        Arm(now);
        Invalidate();
      }
      return reply;
    case kRequestDataWidth: {
      int width = 0;
      if (setup.value == kEightBitValue) {
        width = 1;
      } else if (setup.value == kSixteenBitValue) {
        width = 2;
      } else {
        break;
      }
      if (width != s.bytes_per_sample) {
        s.bytes_per_sample = width;
        Arm(now);
        Invalidate();
      }
      return reply;
    }
    case kRequestRegister:
      switch (setup.index) {
        case kIndexGain:
          if (setup.value < 1 || setup.value > kMaxGain) {
            break;
          }
          s.gain = setup.value;
          Invalidate();
          return reply;
        case kIndexBlackLevel:
          if (setup.value > kMaxBlackLevel) {
            break;
          }
          s.black_level = setup.value;
          Invalidate();
          return reply;
        case kIndexExposureLow:
          if (setup.value >= kRowsPerExposureUnit) {
            break;
          }
          // Held without touching the exposure: the high part commits both, so the camera never
          // exposes with half of a new value.
          s.pending_exposure_low = setup.value;
          return reply;
        case kIndexExposureHigh: {
          // 3000 rows arrive as low 864 and then high 2, since 2 x 1068 + 864 = 3000. With no low
          // part waiting, the current remainder is kept: 68 rows and high 1 give 1136.
          const std::uint32_t low = s.pending_exposure_low.value_or(
              static_cast<std::uint16_t>(s.exposure_rows % kRowsPerExposureUnit));
          const std::uint32_t rows = std::uint32_t{setup.value} * kRowsPerExposureUnit + low;
          s.pending_exposure_low.reset();
          if (rows != s.exposure_rows) {
            s.exposure_rows = rows;
            Arm(now);
            Invalidate();
          }
          return reply;
        }
        default:
          break;
      }
      break;
    default:
      break;
  }
  reply.stall = true;
  return reply;
}

const std::vector<std::uint8_t>& XomIIModel::FrameBytes() {
  if (!cached_.empty()) {
    return cached_;
  }
  const int b = settings_.bytes_per_sample;
  // The buffer takes 1393152 bytes for 8-bit and 2785792 for 16-bit samples, so a width change has
  // to clear the cache or a frame of the old size would be sent.
  cached_.assign(kHeaderBytes + static_cast<std::size_t>(kWidth) * kHeight * b, 0);
  std::fill_n(cached_.begin(), kMarkerLength, kMarkerByte);
  std::uint8_t* out = cached_.data() + kHeaderBytes;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::uint16_t v = SampleAt(x, y);
      *out++ = static_cast<std::uint8_t>(v >> 8);
      // Sample 0x1234 goes out as 0x12 alone, or as 0x12 0x34 with two bytes.
      if (b == 2) {
        *out++ = static_cast<std::uint8_t>(v & 0xFF);
      }
    }
  }
  return cached_;
}

std::optional<SimulatedFrame> XomIIModel::NextFrame(std::uint64_t now_ms) {
  if (!settings_.streaming) {
    return std::nullopt;
  }
  SimulatedFrame frame;
  frame.bytes = FrameBytes();
  // A frame finished earlier waits for the read, so its time is raised to now_ms; the next
  // exposure begins when a request arms it, not here.
  frame.ready_ms = std::max(FrameReadyMs(), now_ms);
  return frame;
}

}  // namespace sim
