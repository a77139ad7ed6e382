// What the CCD device knows about its camera: the frame and mode geometry,
// the settings block the sensor commands read, and the sensor commands
// themselves (vendor requests through the USB pipe).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace drivers {

class CUsbPipe;

// One resolution mode: the driver bins the always-full sensor frame in
// software to the output size.
struct CcdMode {
  int output_width = 0;
  int output_height = 0;
  int raw_width = 0;
  int raw_height = 0;
  int bin_code = 0;  // 0 none, 1 2 x 2 sums, 2 4 x 4 sums
};

inline constexpr int kCcdModeCount = 3;
inline constexpr std::uint16_t kCcdVendorId = 0x0547;
inline constexpr std::uint16_t kCcdProductId = 0xD006;
inline constexpr int kCcdSensorWidth = 1360;
inline constexpr int kCcdSensorHeight = 1024;
// The largest exposure the sensor's two-part exposure register holds usefully.
inline constexpr std::uint32_t kCcdMaxExposureRows = 4368120;
// What a raw buffer must hold: the header block and 16-bit full-frame samples.
inline constexpr std::size_t kCcdRawBufferBytes = 2u * kCcdSensorWidth * kCcdSensorHeight + 512u;

// The device's parameter block: everything the sensor commands and the grab
// path share. The grab thread, the processing thread and the caller's thread
// all read it, so its settings are atomic; the settings lock of the device
// orders the writers.
struct DeviceParams {
  CUsbPipe* pipe = nullptr;

  // Clock times in milliseconds (64-bit: no wrap).
  std::atomic<std::uint64_t> read_start_tick{0};
  std::atomic<std::uint64_t> read_end_tick{0};
  std::atomic<std::uint64_t> settle_tick{0};

  std::array<CcdMode, kCcdModeCount> modes{};  // filled once by Open

  // Settings with their defaults.
  std::atomic<std::uint8_t> contrast{0};
  std::atomic<std::uint8_t> gamma{100};
  std::atomic<std::uint8_t> frame_speed{2};
  std::atomic<int> analog_gain{180};
  std::atomic<std::uint32_t> exposure_rows{68};
  std::atomic<int> black_level{2};
  std::atomic<int> data_width{1};  // bytes per sample

  // Output stage flags: row mirror and full turn.
  std::atomic<std::uint8_t> row_mirror{0};
  std::atomic<std::uint8_t> full_turn{0};

  // The current mode's geometry.
  std::atomic<int> bytes_per_sample{1};
  std::atomic<int> output_width{0};
  std::atomic<int> output_height{0};
  std::atomic<int> raw_width{0};
  std::atomic<int> raw_height{0};
  std::atomic<int> raw_sample_count{0};
  std::atomic<int> mode{0};
};

// The sensor commands, each with the vendor request it sends and the pause the
// camera needs after it. They return the pipe's result of the (last) request.
struct SensorOps {
  int (*open)(DeviceParams&);             // nothing to do for this sensor
  int (*fill_mode_table)(DeviceParams&);  // the three modes
  int (*stop)(DeviceParams&);             // 187, 50 ms
  int (*start_readout)(DeviceParams&);    // 180 value 10, 300 ms
  int (*analog_gain)(DeviceParams&);      // 183 index 1, 10 ms
  int (*exposure)(DeviceParams&);         // 183 index 99 then 98, 5 + 10 ms
  int (*frame_speed)(DeviceParams&);      // 181 value 159 + speed, 10 ms
  int (*data_width)(DeviceParams&);       // 185 value 10 (8-bit) or 5 (16-bit), 10 ms
  int (*black_level)(DeviceParams&);      // 183 index 2, 10 ms
};

const SensorOps& CcdSensorOps();

// Request codes, values and indexes of the camera.
namespace ccd_request {
inline constexpr std::uint8_t kFrameDone = 179;
inline constexpr std::uint8_t kStartReadout = 180;
inline constexpr std::uint8_t kFrameSpeed = 181;
inline constexpr std::uint8_t kRegister = 183;
inline constexpr std::uint8_t kDataWidth = 185;
inline constexpr std::uint8_t kStop = 187;
inline constexpr std::uint16_t kStartValue = 10;
inline constexpr std::uint16_t kSpeedBase = 159;
inline constexpr std::uint16_t kEightBitValue = 10;
inline constexpr std::uint16_t kSixteenBitValue = 5;
inline constexpr std::uint16_t kGainIndex = 1;
inline constexpr std::uint16_t kBlackLevelIndex = 2;
inline constexpr std::uint16_t kExposureHighIndex = 98;
inline constexpr std::uint16_t kExposureLowIndex = 99;
inline constexpr std::uint32_t kRowsPerExposureUnit = 1068;
}  // namespace ccd_request

}  // namespace drivers
