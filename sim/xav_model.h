// The simulated colour CMOS camera (the QwXav model, USB 0547:C004): the
// device side of its vendor requests and its frame stream.
//
// The sensor is 2592 x 1944 with an RGGB Bayer mosaic (row 0: R G R G ...,
// row 1: G B G B ...) and reads out four sizes and a window of interest,
// 8-bit samples after a 512-byte header whose first ten bytes are 0x88.
//
// Vendor requests (host to device unless said; data stages not interpreted):
//   180 value 192        start read-out at 2592 x 1944 (also the window start)
//   180 value 198..200   start at 1280 x 960, 1024 x 768, 640 x 480, subsampled
//   180 value 201..203   the same sizes, read out without subsampling
//   179                  frame handed over / start streaming after a mode start
//   183 index 6          read-out timing (value 160 or 25)
//   183 index 53         analog gain: code, or (code - 63) x 256 + 63 above 63
//   183 index 9          exposure rows (1..65535)
//   181 value 160..162   read-out speed 0..2
//   189 value y+49, index x+8   window start (after 180 value 192)
//   190 value height, index width  window size: the frames become the window
//   187                  stop read-out
//   182 (device to host) index 17: the chip version, two bytes
// Anything else stalls the control pipe.
//
// Timing as in the monochrome model: one frame at a time, ready exposure plus
// read-out after it was armed (read-out start, a frame handed over, or an
// exposure or speed change), with rows x row time for both; the row time
// follows mode, subsampling, chip and speed as the driver computes it.
//
// The scene is deterministic: a 4 x 2 grid of colour patches whose colours
// average to grey (white, red, green, blue / grey, cyan, magenta, yellow),
// lit by an illuminant whose colour tests can set, times exposure and gain,
// plus a black level of 4 and a ripple of 0 or 1 on every other column pair (which keeps ten equal
// bytes, a frame marker, out of the samples). SampleAt gives every value.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/device_model.h"

namespace sim {

class XavModel final : public DeviceModel {
 public:
  static constexpr int kSensorWidth = 2592;
  static constexpr int kSensorHeight = 1944;
  static constexpr std::size_t kHeaderBytes = 512;
  static constexpr std::uint8_t kMarkerByte = 0x88;
  static constexpr int kMarkerLength = 10;
  static constexpr int kPatchColumns = 4;
  static constexpr int kPatchRows = 2;

  static constexpr std::uint8_t kRequestAck = 179;
  static constexpr std::uint8_t kRequestStart = 180;
  static constexpr std::uint8_t kRequestSpeed = 181;
  static constexpr std::uint8_t kRequestChipVersion = 182;
  static constexpr std::uint8_t kRequestRegister = 183;
  static constexpr std::uint8_t kRequestStop = 187;
  static constexpr std::uint8_t kRequestWindowStart = 189;
  static constexpr std::uint8_t kRequestWindowSize = 190;
  static constexpr std::uint16_t kIndexTiming = 6;
  static constexpr std::uint16_t kIndexExposure = 9;
  static constexpr std::uint16_t kIndexGain = 53;
  static constexpr std::uint16_t kIndexChipVersion = 17;

  // What the camera answers to the chip-version request.
  enum class ChipAnswer { k2403, k2803, kUnknown, kNone };

  struct Settings {
    bool streaming = false;
    int mode = 0;  // 0..3 by size, 4 the window
    bool subsample = true;
    int speed = 1;  // 0..2
    int gain = 40;  // analog gain code 1..180
    std::uint32_t exposure_rows = 52;
    int timing = 0;  // value of 183 index 6
    int window_x = 0, window_y = 0, window_width = 0, window_height = 0;
  };

  // Colour of a patch, red, green, blue reflectance 0..255.
  using Rgb = std::array<int, 3>;

  XavModel();

  std::uint16_t VendorId() const override;
  std::uint16_t ProductId() const override;
  ControlReply HandleControl(const drivers::ControlSetup& setup,
                             std::span<std::uint8_t> data) override;
  std::optional<SimulatedFrame> NextFrame(std::uint64_t now_ms) override;

  const Settings& Current() const { return settings_; }
  int FrameWidth() const;
  int FrameHeight() const;
  // Row time in microseconds of the current mode, subsampling, chip and speed.
  double RowTimeUs() const;
  // Linear factor of an analog gain code (40 is 1.0).
  static double GainFactor(int code);
  // The patch colour at sensor position (x, y).
  static Rgb PatchAt(int sensor_x, int sensor_y);
  // The index of the patch (0..7, row by row) at sensor position (x, y).
  static int PatchIndex(int sensor_x, int sensor_y);
  static Rgb PatchColour(int index);
  // The sensor position of frame position (x, y) in the current mode.
  std::pair<int, int> SensorPosition(int x, int y) const;
  // The 8-bit sample the camera sends at frame position (x, y).
  std::uint8_t SampleAt(int x, int y) const;
  // When the current frame will be (or was) ready.
  std::uint64_t FrameReadyMs() const;

  // Knobs: the chip-version answer, the illuminant (per-channel factors of
  // red, green, blue; 1.0 each by default), and a hot pixel at a frame position
  // that always reads 255.
  void SetChipAnswer(ChipAnswer answer) { chip_answer_ = answer; }
  void SetIlluminant(double red, double green, double blue);
  void AddHotPixel(int x, int y);
  // Every `step`-th column reads 255 as well (0: none): more hot pixels than
  // a driver's list holds.
  void SetHotColumns(int step);

 private:
  void Arm(std::uint64_t now_ms) { armed_ms_ = now_ms; }
  void Invalidate() { cached_.clear(); }
  const std::vector<std::uint8_t>& FrameBytes();

  Settings settings_;
  ChipAnswer chip_answer_ = ChipAnswer::k2403;
  std::array<double, 3> illuminant_{1.0, 1.0, 1.0};
  std::vector<std::pair<int, int>> hot_pixels_;
  int hot_column_step_ = 0;
  std::uint64_t armed_ms_ = 0;
  std::vector<std::uint8_t> cached_;
};

}  // namespace sim
