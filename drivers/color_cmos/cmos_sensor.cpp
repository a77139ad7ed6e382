#include "drivers/color_cmos/cmos_sensor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "drivers/common/usb_pipe.h"
#include "platform/clock.h"

namespace drivers {
namespace {

using namespace cmos_request;

// Every host-to-device command carries a 10-byte data stage of zeros.
constexpr WORD kCommandBytes = 10;
constexpr std::uint64_t kModeStartPauseMs = 500;
constexpr std::uint64_t kRoiStartPauseMs = 100;
constexpr std::uint64_t kRegisterPauseMs = 10;
// The mode command code 3 (full size) is value 192; codes 4..9 are 198..203.
constexpr int kFullSizeCode = 3;
constexpr WORD kFullSizeValue = 192;
constexpr WORD kCodeValueBase = 194;

void Sleep(std::uint64_t ms) {
  platform::CurrentClock().SleepMs(ms);
}

int Send(CmosDeviceParams& p, BYTE request, WORD value, WORD index, WORD length = kCommandBytes) {
  BYTE zeros[kCommandBytes] = {};
  return p.pipe->VendorRequest(request, value, index, length != 0 ? zeros : nullptr, length);
}

int FillModeTable(CmosDeviceParams& p) {
  static constexpr CmosMode kModes[kCmosModeCount - 1] = {
      {2592, 1944, 2592, 1944, 3, 3},
      {1280, 960, 1280, 960, 4, 7},
      {1024, 768, 1024, 768, 5, 8},
      {640, 480, 640, 480, 6, 9},
  };
  std::copy(std::begin(kModes), std::end(kModes), p.modes.begin());
  const int w = p.roi_width, h = p.roi_height;
  p.modes[kCmosRoiMode] = {w, h, w, h, 0, 0};
  return 1;
}

int Stop(CmosDeviceParams& p) {
  return Send(p, kStop, 0, 0);
}

// Asks for the chip version until a known one comes back, for at most
// kChipQueryLimitMs: a camera that never answers (or reports a chip this
// driver does not know) must not hang the caller.
bool QueryChip(CmosDeviceParams& p) {
  platform::Clock& clock = platform::CurrentClock();
  const std::uint64_t deadline = clock.NowMs() + kChipQueryLimitMs;
  for (;;) {
    BYTE answer[kCommandBytes] = {};
    WORD length = kCommandBytes;
    p.pipe->VendorRequestIn(kChipVersion, 0, kChipVersionIndex, answer, &length);
    if (const int chip = CmosChipFlag(answer, length); chip >= 0) {
      p.chip = static_cast<std::uint8_t>(chip);
      return true;
    }
    if (clock.NowMs() >= deadline)
      return false;
    clock.SleepMs(kChipQueryPauseMs);
  }
}

bool StartMode(CmosDeviceParams& p) {
  const int mode = p.mode;
  const CmosMode& m = p.modes[static_cast<std::size_t>(mode)];
  const int code = mode == 0 ? kFullSizeCode : (p.subsample != 0 ? m.code_subsampled : m.code_full);
  const WORD value =
      code == kFullSizeCode ? kFullSizeValue : static_cast<WORD>(kCodeValueBase + code);
  Send(p, kStartMode, value, 0);
  Sleep(kModeStartPauseMs);
  Send(p, kFrameDone, 0, 0);
  Send(p, kRegister, mode == 0 ? kFullSizeTiming : kSmallTiming, kTimingIndex, 0);
  return QueryChip(p);
}

int AnalogGain(CmosDeviceParams& p) {
  const int result = Send(p, kRegister, CmosGainValue(p.analog_gain), kGainIndex);
  Sleep(kRegisterPauseMs);
  return result;
}

int Exposure(CmosDeviceParams& p) {
  const int result = Send(p, kRegister, static_cast<WORD>(p.exposure_rows.load()), kExposureIndex);
  Sleep(kRegisterPauseMs);
  return result;
}

int FrameSpeed(CmosDeviceParams& p) {
  const int result = Send(p, kFrameSpeed, static_cast<WORD>(kSpeedBase + p.frame_speed), 0);
  Sleep(kRegisterPauseMs);
  return result;
}

int StartRoi(CmosDeviceParams& p) {
  Send(p, kStartMode, kFullSizeValue, 0);
  Sleep(kRoiStartPauseMs);
  Send(p, kWindowStart, static_cast<WORD>(p.roi_y + kWindowYOffset),
       static_cast<WORD>(p.roi_x + kWindowXOffset), 2);
  Sleep(kRegisterPauseMs);
  Send(p, kWindowSize, static_cast<WORD>(p.roi_height.load()),
       static_cast<WORD>(p.roi_width.load()));
  Sleep(kRegisterPauseMs);
  return Send(p, kFrameDone, 0, 0);
}

}  // namespace

const CmosSensorOps& CmosSensorCommands() {
  static constexpr CmosSensorOps kOps{FillModeTable, Stop,       StartMode, AnalogGain,
                                      Exposure,      FrameSpeed, StartRoi};
  return kOps;
}

float CmosRowTime(int mode, bool subsample, int chip, int speed) {
  // Microseconds of a row at the sensor clock, by mode, subsampled or not.
  static constexpr float kBase[kCmosModeCount][2] = {
      {3492, 3492}, {2832, 2180}, {2576, 1924}, {3556, 1540}, {3492, 3492}};
  // The clock divisors of the two chips at speeds 0..2.
  static constexpr float kDivisor[2][3] = {{48, 24, 12}, {36, 18, 9}};
  if (speed < 0 || speed > 2 || mode < 0 || mode >= kCmosModeCount)
    return 1.0f;
  const float base = kBase[mode][subsample ? 1 : 0];
  return base / kDivisor[chip == kChip2403 ? 1 : 0][speed];
}

std::uint16_t CmosGainValue(int code) {
  // Codes above 63 go to the sensor's digital gain in the high byte, with the
  // analog stage at its maximum of 63.
  return static_cast<std::uint16_t>(code < 64 ? code : (code - 63) * 256 + 63);
}

int CmosChipFlag(const std::uint8_t* answer, int length) {
  if (answer == nullptr || length < 2)
    return -1;
  char text[8] = {};
  std::snprintf(text, sizeof text, "%02x%02x", answer[0], answer[1]);
  if (std::strcmp(text, "2403") == 0)
    return kChip2403;
  if (std::strcmp(text, "2803") == 0)
    return kChip2803;
  return -1;
}

}  // namespace drivers
