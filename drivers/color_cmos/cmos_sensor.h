// What the CMOS device knows about its camera: the mode geometry, the
// settings block the sensor commands read, the sensor commands themselves
// (vendor requests through the USB pipe) and the row time of each read-out.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace drivers {

class CUsbPipe;

// One resolution mode; the sensor delivers each mode's size itself, so the
// output size equals the raw size.
struct CmosMode {
  int output_width = 0;
  int output_height = 0;
  int raw_width = 0;
  int raw_height = 0;
  int code_subsampled = 0;  // mode command code with subsampling on
  int code_full = 0;        // ... and off
};

inline constexpr int kCmosModeCount = 5;
inline constexpr int kCmosRoiMode = 4;
inline constexpr std::uint16_t kCmosVendorId = 0x0547;
inline constexpr std::uint16_t kCmosProductId = 0xC004;
inline constexpr int kCmosSensorWidth = 2592;
inline constexpr int kCmosSensorHeight = 1944;
inline constexpr int kCmosMinGain = 1;
inline constexpr int kCmosMaxGain = 180;
inline constexpr std::uint32_t kCmosMaxExposureRows = 65535;
// What a raw buffer must hold: the header block and a full-size frame.
inline constexpr std::size_t kCmosRawBufferBytes =
    std::size_t{kCmosSensorWidth} * kCmosSensorHeight + 512u;

// Chip flag values: the chip version the camera reported at its mode start.
inline constexpr std::uint8_t kChip2403 = 1;
inline constexpr std::uint8_t kChip2803 = 0;

// The device's parameter block (see CCcdDevice's DeviceParams for the threads
// that share it: its settings are atomic, the device's settings lock orders
// the writers).
struct CmosDeviceParams {
  CUsbPipe* pipe = nullptr;

  // Clock times in milliseconds.
  std::atomic<std::uint64_t> read_start_tick{0};
  std::atomic<std::uint64_t> read_end_tick{0};
  std::atomic<std::uint64_t> settle_tick{0};

  std::array<CmosMode, kCmosModeCount> modes{};  // filled by Open

  // Settings with their defaults (gains in 1/64 units).
  std::atomic<int> red_gain{64};
  std::atomic<int> green_gain{64};
  std::atomic<int> blue_gain{64};
  std::atomic<std::uint8_t> contrast{0};
  std::atomic<std::uint8_t> gamma{100};
  std::atomic<std::uint8_t> saturation{128};
  std::atomic<std::uint8_t> frame_speed{1};
  std::atomic<int> analog_gain{40};
  std::atomic<std::uint32_t> exposure_rows{52};
  std::atomic<std::uint8_t> subsample{1};
  std::atomic<std::uint8_t> chip{kChip2403};

  std::atomic<std::uint8_t> row_mirror{0};
  std::atomic<std::uint8_t> full_turn{0};

  // Region of interest (mode 4), set before Open.
  std::atomic<int> roi_x{0}, roi_y{0}, roi_width{0}, roi_height{0};

  // The current mode's geometry.
  std::atomic<int> output_width{0};
  std::atomic<int> output_height{0};
  std::atomic<int> raw_width{0};
  std::atomic<int> raw_height{0};
  std::atomic<int> raw_sample_count{0};
  std::atomic<int> mode{0};
};

// The sensor commands, each with its requests and pauses. They return the
// pipe's result of the (last) request; the mode start returns whether the
// camera reported a chip version it knows.
struct CmosSensorOps {
  int (*fill_mode_table)(CmosDeviceParams&);
  int (*stop)(CmosDeviceParams&);         // 187
  bool (*start_mode)(CmosDeviceParams&);  // 180 code, 500 ms, 179, 183 index 6, chip query
  int (*analog_gain)(CmosDeviceParams&);  // 183 index 53, 10 ms
  int (*exposure)(CmosDeviceParams&);     // 183 index 9, 10 ms
  int (*frame_speed)(CmosDeviceParams&);  // 181 value 160 + speed, 10 ms
  int (*start_roi)(CmosDeviceParams&);    // 180 192, 189, 190, 179
};

const CmosSensorOps& CmosSensorCommands();

// Microseconds per row for a mode, subsampling, chip flag and speed; 1.0 for
// a speed the table does not know.
float CmosRowTime(int mode, bool subsample, int chip, int speed);

// The value of request 183 index 53 for an analog gain code.
std::uint16_t CmosGainValue(int code);

// The chip flag of a chip-version answer, none for an answer it does not know.
int CmosChipFlag(const std::uint8_t* answer, int length);

namespace cmos_request {
inline constexpr std::uint8_t kFrameDone = 179;
inline constexpr std::uint8_t kStartMode = 180;
inline constexpr std::uint8_t kFrameSpeed = 181;
inline constexpr std::uint8_t kChipVersion = 182;
inline constexpr std::uint8_t kRegister = 183;
inline constexpr std::uint8_t kStop = 187;
inline constexpr std::uint8_t kWindowStart = 189;
inline constexpr std::uint8_t kWindowSize = 190;
inline constexpr std::uint16_t kTimingIndex = 6;
inline constexpr std::uint16_t kExposureIndex = 9;
inline constexpr std::uint16_t kChipVersionIndex = 17;
inline constexpr std::uint16_t kGainIndex = 53;
inline constexpr std::uint16_t kSpeedBase = 160;
inline constexpr std::uint16_t kFullSizeTiming = 160;
inline constexpr std::uint16_t kSmallTiming = 25;
inline constexpr std::uint16_t kWindowXOffset = 8;
inline constexpr std::uint16_t kWindowYOffset = 49;
// How long the mode start keeps asking for the chip version.
inline constexpr std::uint64_t kChipQueryLimitMs = 1000;
inline constexpr std::uint64_t kChipQueryPauseMs = 20;
}  // namespace cmos_request

}  // namespace drivers
