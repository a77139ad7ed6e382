/*
 * Turns the settings held in a DeviceParams block into vendor requests on the block's USB pipe.
 * The commands take no values of their own: a setting has to be stored in the block before the
 * matching table entry is called, which reads it back and sends it. Requests go through one helper
 * that also sleeps, so a command blocks its calling thread for the pause.
 */
#include "drivers/mono_ccd/ccd_sensor.h"

#include <array>

#include "drivers/common/usb_pipe.h"
#include "platform/clock.h"

namespace drivers {
namespace {

using namespace ccd_request;

// Every setting request carries a 10-byte data stage of zeros.
constexpr std::uint16_t kRequestDataLength = 10;

int Send(DeviceParams& p, std::uint8_t request, std::uint16_t value, std::uint16_t index,
         std::uint64_t pause_ms) {
  // The pause runs after a failed request too; the pipe's result is kept across it and returned
  // unchanged.
  std::array<std::uint8_t, kRequestDataLength> data{};
  const int result = p.pipe->VendorRequest(request, value, index, data.data(), kRequestDataLength);
  platform::CurrentClock().SleepMs(pause_ms);
  return result;
}

int OpenSensor(DeviceParams&) {
  return 0;
}

int FillModeTable(DeviceParams& p) {
  // Mode 2 keeps 250 of the 256 binned rows: sensor rows 1000 to 1023 are dropped.
  p.modes = {{
      {kCcdSensorWidth, kCcdSensorHeight, kCcdSensorWidth, kCcdSensorHeight, 0},
      {kCcdSensorWidth / 2, kCcdSensorHeight / 2, kCcdSensorWidth, kCcdSensorHeight, 1},
      {kCcdSensorWidth / 4, 250, kCcdSensorWidth, kCcdSensorHeight, 2},
  }};
  return 1;
}

int Stop(DeviceParams& p) {
  return Send(p, kStop, 0, 0, 50);
}

int StartReadout(DeviceParams& p) {
  return Send(p, kStartReadout, kStartValue, 0, 300);
}

int AnalogGain(DeviceParams& p) {
  return Send(p, kRegister, static_cast<std::uint16_t>(p.analog_gain), kGainIndex, 10);
}

int Exposure(DeviceParams& p) {
  // The camera takes the rows in two parts and applies them with the high part.
  Send(p, kRegister, static_cast<std::uint16_t>(p.exposure_rows % kRowsPerExposureUnit),
       kExposureLowIndex, 5);
  return Send(p, kRegister, static_cast<std::uint16_t>(p.exposure_rows / kRowsPerExposureUnit),
              kExposureHighIndex, 10);
}

int FrameSpeed(DeviceParams& p) {
  return Send(p, kFrameSpeed, static_cast<std::uint16_t>(kSpeedBase + p.frame_speed), 0, 10);
}

int DataWidth(DeviceParams& p) {
  // Any width other than 2 selects 8-bit samples.
  return Send(p, kDataWidth, p.data_width == 2 ? kSixteenBitValue : kEightBitValue, 0, 10);
}

int BlackLevel(DeviceParams& p) {
  return Send(p, kRegister, static_cast<std::uint16_t>(p.black_level), kBlackLevelIndex, 10);
}

// The entries must follow the member order of SensorOps: they share one signature, so the compiler
// accepts two swapped commands.
constexpr SensorOps kOps{OpenSensor, FillModeTable, Stop,      StartReadout, AnalogGain,
                         Exposure,   FrameSpeed,    DataWidth, BlackLevel};

}  // namespace

const SensorOps& CcdSensorOps() {
  return kOps;
}

}  // namespace drivers
