// The simulated monochrome CCD camera (the QwXomII model, USB 0547:D006): the
// device side of its vendor requests and its frame stream.
//
// The sensor always reads out 1360 x 1024 samples, 8-bit or 16-bit big-endian,
// after a 512-byte header whose first ten bytes are the frame marker 0x88.
// Binning for the smaller modes happens in the driver, so the camera itself
// knows no modes.
//
// Vendor requests (host to device; the 10-byte data stage is not interpreted):
//   180 value 10   start read-out (also restarts it)
//   187            stop read-out
//   183 index 1    analog gain code (value 1..1023)
//   183 index 2    black level (value 0..255)
//   183 index 99   exposure rows modulo 1068 (held until the high part arrives)
//   183 index 98   exposure rows / 1068; the exposure becomes high x 1068 + low
//   181 value 160..164   read-out speed 1..5
//   185 value 10 / 5     8-bit / 16-bit samples
//   179            frame handed over (sent by the host after every read)
// Any other request, value or index stalls the control pipe.
//
// What the firmware does where the driver relies only on the request codes
// (the libusb transport sees a real camera behave the same way):
// - One frame at a time: an exposure begins when read-out starts (180), when
//   the host acknowledges the previous frame with 179, or when the exposure,
//   speed or data width changes (the exposure in progress is restarted so the
//   next frame shows the new setting). The frame is ready exposure + read-out
//   time later, where exposure = rows x row time of the speed and read-out =
//   1024 rows x row time: the frame period is never shorter than the exposure.
//   A frame that is ready waits in the camera until a read takes it.
// - 179 while an exposure is still running changes nothing, so a read that
//   timed out during a long exposure does not restart it.
// - Gain and black level act on the read-out, so they apply to the next frame
//   a read takes, without restarting the exposure.
// - A stop (187) or restart (180) while a read waits ends that read with no
//   data: the transfer fails and the host sees 0 bytes.
//
// The scene is deterministic: a reflectance pattern (a left-to-right ramp with
// bands every 128 rows) times exposure time times the linear gain, plus the
// black level and a fixed 0..3 ripple along each row, clamped to the sample
// range. SampleAt gives every value, so tests can assert exact pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sim/device_model.h"

namespace sim {

class XomIIModel final : public DeviceModel {
 public:
  static constexpr int kWidth = 1360;
  static constexpr int kHeight = 1024;
  static constexpr std::size_t kHeaderBytes = 512;
  static constexpr std::uint8_t kMarkerByte = 0x88;
  static constexpr int kMarkerLength = 10;
  static constexpr int kRowsPerExposureUnit = 1068;

  static constexpr std::uint8_t kRequestAck = 179;
  static constexpr std::uint8_t kRequestStart = 180;
  static constexpr std::uint8_t kRequestSpeed = 181;
  static constexpr std::uint8_t kRequestRegister = 183;
  static constexpr std::uint8_t kRequestDataWidth = 185;
  static constexpr std::uint8_t kRequestStop = 187;
  static constexpr std::uint16_t kIndexGain = 1;
  static constexpr std::uint16_t kIndexBlackLevel = 2;
  static constexpr std::uint16_t kIndexExposureHigh = 98;
  static constexpr std::uint16_t kIndexExposureLow = 99;

  // Settings as the camera holds them; the defaults are the camera's own
  // after power-on (the driver sends its own at start).
  struct Settings {
    bool streaming = false;
    int speed = 2;             // 1..5
    int bytes_per_sample = 1;  // 1 or 2
    int gain = 180;            // 1..1023
    int black_level = 2;       // 0..255
    std::uint32_t exposure_rows = 68;
    std::optional<std::uint16_t> pending_exposure_low;
  };

  XomIIModel();

  std::uint16_t VendorId() const override;
  std::uint16_t ProductId() const override;
  ControlReply HandleControl(const drivers::ControlSetup& setup,
                             std::span<std::uint8_t> data) override;
  std::optional<SimulatedFrame> NextFrame(std::uint64_t now_ms) override;

  const Settings& Current() const { return settings_; }

  // Row time in microseconds of a speed (1..5), as the driver computes it.
  static double RowTimeUs(int speed);
  // Linear factor of a gain code: 6 dB + 0.0351 dB a code step.
  static double GainFactor(int gain);
  // Reflectance 0..255 of the scene at sensor position (x, y).
  static int Reflectance(int x, int y);
  // The 16-bit sample at (x, y) with the current settings; the 8-bit sample is
  // its high byte.
  std::uint16_t SampleAt(int x, int y) const;
  // When the current frame will be (or was) ready.
  std::uint64_t FrameReadyMs() const;

  // Knob: every sample takes this 16-bit value (none: the normal scene).
  void SetFlatScene(std::optional<std::uint16_t> sample);

 private:
  void Arm(std::uint64_t now_ms);
  void Invalidate() { cached_.clear(); }
  const std::vector<std::uint8_t>& FrameBytes();

  Settings settings_;
  std::optional<std::uint16_t> flat_;
  std::uint64_t armed_ms_ = 0;
  std::vector<std::uint8_t> cached_;  // the frame for the current settings
};

}  // namespace sim
