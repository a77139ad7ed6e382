// The exports that read and change the current camera's settings. Each reads
// the current id once; an id the export does not serve answers 0 and calls
// nothing. A driver writes into a value of our own, which reaches the caller
// (remapped where the model numbers a setting differently) only when the
// driver reports success, so a failed call never leaves half-written or
// unmapped values behind.
#include <cmath>
#include <limits>

#include "camera_api/camera_id_set.h"
#include "camera_api/current_camera_id.h"
#include "camera_api/driver_loader.h"
#include "camera_api/qvvcamera.h"
#include "platform/clock.h"

using camera_api::CameraIdSet;
using camera_api::CurrentCameraId;
using camera_api::DriverBinding;
using camera_api::DriverFor;
using camera_api::kModelIds;

namespace {

constexpr int kNotServed = 0;
constexpr int kDriverDone = 1;

constexpr CameraIdSet kAeIds = kModelIds.Without({32, 33});
constexpr CameraIdSet kAwbIds = kModelIds.Without({10, 12, 16, 17, 18, 24, 32, 33, 36, 37});
constexpr CameraIdSet kColourGainIds = kModelIds.Without({16, 17, 18, 24, 32, 33, 36, 37});
constexpr CameraIdSet kColourEnhancementIds = kModelIds.Without({18, 32, 33, 36, 37});
constexpr CameraIdSet kDataWideIds{10, 11, 12, 13, 14, 16, 17, 21, 23,
                                   24, 25, 29, 31, 32, 33, 36, 37};
constexpr int kRenamedDataWideCameraId = 10;  // its driver calls it "DataDataWide"
constexpr CameraIdSet kMonochromeIds = kModelIds.Without({16, 17, 24, 32, 33, 36, 37});
constexpr CameraIdSet kSetFrameSpeedIds = kModelIds.Without({13, 14, 16, 17, 21, 23, 24, 25});
constexpr CameraIdSet kGetFrameSpeedIds = kModelIds.Without({14, 16, 17, 21, 23, 24, 25});
constexpr CameraIdSet kLightFrequencyIds{1, 3, 4, 8, 18, 26, 27};
constexpr CameraIdSet kB2RgbModeIds{1, 3, 4, 27};
constexpr CameraIdSet kFpsIds{1, 3, 4, 8, 26};
constexpr int kResolutionCameraId = 29;
constexpr CameraIdSet kSetSpeedModeIds{14, 16, 17, 21, 23, 24, 25, 31, 36};
constexpr CameraIdSet kGetSpeedModeIds{14, 16, 17, 21, 23, 24, 25, 28, 31, 36};
constexpr CameraIdSet kCancelLongExposureIds{10, 11, 12, 13};
constexpr CameraIdSet kRestartLongExposureIds{14, 16, 17, 21, 23, 24, 25, 29, 32, 33, 36, 37};
constexpr CameraIdSet kMaxExposureTimeIds{1, 3, 4, 18, 26, 27, 29, 32, 33, 37};
constexpr int kMaxExposureCameraId = 31;
constexpr unsigned kMaxExposureCapMs = 27000;

// Id 16's own library lacks the AE target and row time; the id-10 library
// serves them.
constexpr int kBorrowingCameraId = 16;
constexpr int kLendingCameraId = 10;

// Drivers that report the row time as a float.
constexpr CameraIdSet kFloatRowTimeIds{28, 30, 31, 32, 33, 34, 35, 36, 37};

// Id 25 picks its read-out speed from the exposure time: below each bound the
// speed of its position, above the last one speed 3.
constexpr int kSpeedByExposureCameraId = 25;
constexpr unsigned kSpeedExposureBoundsMs[] = {109, 219, 437};

// Id 28 reports 0 until its first exposure is measured; the wait for it polls
// and gives up after two seconds.
constexpr int kSlowExposureCameraId = 28;
constexpr unsigned kExposurePollMs = 5;
constexpr unsigned kExposureWaitLimitMs = 2000;

// Speed numbering: for these ids the host's 0 is the driver's 2, and driver
// values of 2 or more read back as 0.
constexpr CameraIdSet kSpeedZeroIsTwoIds{30, 32, 33, 34, 35, 36, 37};
constexpr CameraIdSet kSpeedTwoUpReadsZeroIds{30, 33, 34, 35, 36, 37};
constexpr int kSpeedSwappedCameraId = 31;  // speeds 0 and 1 exchanged both ways
constexpr int kSpeedNonZeroReadsZeroCameraId = 32;

// Calls `call` with a value of our own and hands it to `out`, through `remap`,
// only when the driver succeeded.
template <typename T, typename Call, typename Remap>
int ReadValue(T* out, Call&& call, Remap&& remap) {
  T value{};
  const int result = call(&value);
  if (result == kDriverDone && out != nullptr)
    *out = remap(value);
  return result;
}

template <typename T, typename Call>
int ReadValue(T* out, Call&& call) {
  return ReadValue(out, call, [](T value) { return value; });
}

// A float row time as the host's int, truncated toward zero; values no int
// holds become its nearest limit (and not-a-number 0).
int RowTimeToInt(float microseconds) {
  if (std::isnan(microseconds))
    return 0;
  if (microseconds >= static_cast<float>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (microseconds <= static_cast<float>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  return static_cast<int>(microseconds);
}

int SpeedForExposure(unsigned milliseconds) {
  int speed = 0;
  for (unsigned bound : kSpeedExposureBoundsMs) {
    if (milliseconds < bound)
      return speed;
    ++speed;
  }
  return speed;
}

}  // namespace

ORVEX_EXPORT int QvVCameraSetAeState(int on) {
  const int id = CurrentCameraId;
  return kAeIds.Contains(id) ? DriverFor(id).SetAeState(on) : kNotServed;
}

ORVEX_EXPORT int QvVCameraGetAeState(int* on) {
  const int id = CurrentCameraId;
  if (!kAeIds.Contains(id))
    return kNotServed;
  return ReadValue(on, DriverFor(id).GetAeState);
}

ORVEX_EXPORT int QvVCameraSetAWBState(int on) {
  const int id = CurrentCameraId;
  return kAwbIds.Contains(id) ? DriverFor(id).SetAWBState(on) : kNotServed;
}

ORVEX_EXPORT int QvVCameraSetAeTarget(int target) {
  const int id = CurrentCameraId;
  if (!kAeIds.Contains(id))
    return kNotServed;
  return DriverFor(id == kBorrowingCameraId ? kLendingCameraId : id).SetAeTarget(target);
}

ORVEX_EXPORT int QvVCameraGetAeTarget(unsigned char* target) {
  const int id = CurrentCameraId;
  if (!kAeIds.Contains(id))
    return kNotServed;
  return ReadValue(target, DriverFor(id == kBorrowingCameraId ? kLendingCameraId : id).GetAeTarget);
}

ORVEX_EXPORT int QvVCameraSetExposureTime(unsigned milliseconds) {
  const int id = CurrentCameraId;
  if (!kModelIds.Contains(id))
    return kNotServed;
  const DriverBinding& driver = DriverFor(id);
  if (id == kSpeedByExposureCameraId)
    driver.SetFrameSpeed(SpeedForExposure(milliseconds));
  return driver.SetExposureTime(milliseconds);
}

ORVEX_EXPORT int QvVCameraGetExposureTime(unsigned* milliseconds) {
  const int id = CurrentCameraId;
  if (!kModelIds.Contains(id))
    return kNotServed;
  const DriverBinding& driver = DriverFor(id);
  if (id != kSlowExposureCameraId)
    return ReadValue(milliseconds, driver.GetExposureTime);
  unsigned value = 0;
  int result = driver.GetExposureTime(&value);
  // Waits only while the driver succeeds with "not measured yet", and not for
  // ever: a camera that never measures must not hang the host.
  for (unsigned waited = 0; result == kDriverDone && value == 0 && waited < kExposureWaitLimitMs;
       waited += kExposurePollMs) {
    platform::CurrentClock().SleepMs(kExposurePollMs);
    result = driver.GetExposureTime(&value);
  }
  if (result == kDriverDone && milliseconds != nullptr)
    *milliseconds = value;
  return result;
}

ORVEX_EXPORT int QvVCameraGetRowTime(int* microseconds) {
  const int id = CurrentCameraId;
  if (!kModelIds.Contains(id))
    return kNotServed;
  if (kFloatRowTimeIds.Contains(id)) {
    float row_time = 1.0f;
    const int result = DriverFor(id).GetRowTimeFloat(&row_time);
    if (result == kDriverDone && microseconds != nullptr)
      *microseconds = RowTimeToInt(row_time);
    return result;
  }
  return ReadValue(microseconds,
                   DriverFor(id == kBorrowingCameraId ? kLendingCameraId : id).GetRowTime);
}

ORVEX_EXPORT int QvVCameraSetAnalogGain(int gain) {
  const int id = CurrentCameraId;
  return kModelIds.Contains(id) ? DriverFor(id).SetAnalogGain(gain) : kNotServed;
}

ORVEX_EXPORT int QvVCameraGetAnalogGain(unsigned short* gain) {
  const int id = CurrentCameraId;
  return kModelIds.Contains(id) ? ReadValue(gain, DriverFor(id).GetAnalogGain) : kNotServed;
}

ORVEX_EXPORT int QvVCameraSetGain(unsigned short red, unsigned short green, unsigned short blue) {
  const int id = CurrentCameraId;
  return kColourGainIds.Contains(id) ? DriverFor(id).SetGain(red, green, blue) : kNotServed;
}

ORVEX_EXPORT int QvVCameraGetGain(int* red, int* green, int* blue) {
  const int id = CurrentCameraId;
  if (!kColourGainIds.Contains(id))
    return kNotServed;
  int r = 0, g = 0, b = 0;
  const int result = DriverFor(id).GetGain(&r, &g, &b);
  if (result == kDriverDone) {
    if (red != nullptr)
      *red = r;
    if (green != nullptr)
      *green = g;
    if (blue != nullptr)
      *blue = b;
  }
  return result;
}

ORVEX_EXPORT int QvVCameraSetGamma(int gamma) {
  const int id = CurrentCameraId;
  return kModelIds.Contains(id) ? DriverFor(id).SetGamma(gamma) : kNotServed;
}

ORVEX_EXPORT int QvVCameraGetGamma(unsigned char* gamma) {
  const int id = CurrentCameraId;
  return kModelIds.Contains(id) ? ReadValue(gamma, DriverFor(id).GetGamma) : kNotServed;
}

ORVEX_EXPORT int QvVCameraSetSaturation(int saturation) {
  const int id = CurrentCameraId;
  return kColourGainIds.Contains(id) ? DriverFor(id).SetSaturation(saturation) : kNotServed;
}

ORVEX_EXPORT int QvVCameraGetSaturation(unsigned char* saturation) {
  const int id = CurrentCameraId;
  return kColourGainIds.Contains(id) ? ReadValue(saturation, DriverFor(id).GetSaturation)
                                     : kNotServed;
}

ORVEX_EXPORT int QvVCameraSetColorEnhancement(int on) {
  const int id = CurrentCameraId;
  return kColourEnhancementIds.Contains(id) ? DriverFor(id).SetColorEnhancement(on) : kNotServed;
}

ORVEX_EXPORT int QvVCameraGetColorEnhancement(int* on) {
  const int id = CurrentCameraId;
  return kColourEnhancementIds.Contains(id) ? ReadValue(on, DriverFor(id).GetColorEnhancement)
                                            : kNotServed;
}

ORVEX_EXPORT int QvVCameraSetDataWide(int wide) {
  const int id = CurrentCameraId;
  if (!kDataWideIds.Contains(id))
    return kNotServed;
  const DriverBinding& driver = DriverFor(id);
  return id == kRenamedDataWideCameraId ? driver.SetDataDataWide(wide) : driver.SetDataWide(wide);
}

ORVEX_EXPORT int QvVCameraGetDataWide(int* wide) {
  const int id = CurrentCameraId;
  if (!kDataWideIds.Contains(id))
    return kNotServed;
  const DriverBinding& driver = DriverFor(id);
  return ReadValue(wide,
                   id == kRenamedDataWideCameraId ? driver.GetDataDataWide : driver.GetDataWide);
}

ORVEX_EXPORT int QvVCameraSetContrast(int contrast) {
  const int id = CurrentCameraId;
  return kModelIds.Contains(id) ? DriverFor(id).SetContrast(contrast) : kNotServed;
}

ORVEX_EXPORT int QvVCameraGetContrast(unsigned char* contrast) {
  const int id = CurrentCameraId;
  return kModelIds.Contains(id) ? ReadValue(contrast, DriverFor(id).GetContrast) : kNotServed;
}

ORVEX_EXPORT int QvVCameraSetMirror(int axis, int on) {
  const int id = CurrentCameraId;
  return kModelIds.Contains(id) ? DriverFor(id).SetMirror(axis, on) : kNotServed;
}

ORVEX_EXPORT int QvVCameraGetMirror(int axis, int* on) {
  const int id = CurrentCameraId;
  if (!kModelIds.Contains(id))
    return kNotServed;
  const DriverBinding& driver = DriverFor(id);
  return ReadValue(on, [&](int* value) { return driver.GetMirror(axis, value); });
}

ORVEX_EXPORT int QvVCameraSetMonochrome(int on) {
  const int id = CurrentCameraId;
  return kMonochromeIds.Contains(id) ? DriverFor(id).SetMonochrome(on) : kNotServed;
}

ORVEX_EXPORT int QvVCameraGetMonochrome(int* on) {
  const int id = CurrentCameraId;
  return kMonochromeIds.Contains(id) ? ReadValue(on, DriverFor(id).GetMonochrome) : kNotServed;
}

ORVEX_EXPORT int QvVCameraSetFrameSpeed(int speed) {
  const int id = CurrentCameraId;
  if (!kSetFrameSpeedIds.Contains(id))
    return kNotServed;
  int driver_speed = speed;
  if (kSpeedZeroIsTwoIds.Contains(id) && speed == 0)
    driver_speed = 2;
  else if (id == kSpeedSwappedCameraId && (speed == 0 || speed == 1))
    driver_speed = 1 - speed;
  return DriverFor(id).SetFrameSpeed(driver_speed);
}

ORVEX_EXPORT int QvVCameraGetFrameSpeed(unsigned char* speed) {
  const int id = CurrentCameraId;
  if (!kGetFrameSpeedIds.Contains(id))
    return kNotServed;
  return ReadValue(speed, DriverFor(id).GetFrameSpeed, [id](unsigned char value) {
    if (kSpeedTwoUpReadsZeroIds.Contains(id))
      return static_cast<unsigned char>(value >= 2 ? 0 : value);
    if (id == kSpeedSwappedCameraId)
      return static_cast<unsigned char>(value == 0 ? 1 : 0);
    if (id == kSpeedNonZeroReadsZeroCameraId)
      return static_cast<unsigned char>(0);
    return value;
  });
}

ORVEX_EXPORT int QvVCameraSetLightFrquency(int frequency) {
  const int id = CurrentCameraId;
  return kLightFrequencyIds.Contains(id) ? DriverFor(id).SetLightFrquency(frequency) : kNotServed;
}

ORVEX_EXPORT int QvVCameraGetLightFrquency(unsigned char* frequency) {
  const int id = CurrentCameraId;
  return kLightFrequencyIds.Contains(id) ? ReadValue(frequency, DriverFor(id).GetLightFrquency)
                                         : kNotServed;
}

ORVEX_EXPORT int QvVCameraSetB2RGBMode(int mode) {
  const int id = CurrentCameraId;
  return kB2RgbModeIds.Contains(id) ? DriverFor(id).SetB2RGBMode(mode) : kNotServed;
}

ORVEX_EXPORT int QvVCameraGetB2RGBMode(unsigned char* mode) {
  const int id = CurrentCameraId;
  return kB2RgbModeIds.Contains(id) ? ReadValue(mode, DriverFor(id).GetB2RGBMode) : kNotServed;
}

ORVEX_EXPORT int QvVCameraGetFPS(void* rate) {
  const int id = CurrentCameraId;
  // The value's type is the driver's own, so it is passed straight through.
  return kFpsIds.Contains(id) ? DriverFor(id).GetFPS(rate) : kNotServed;
}

ORVEX_EXPORT int QvVCameraSetResolution(int index) {
  const int id = CurrentCameraId;
  return id == kResolutionCameraId ? DriverFor(id).SetResolution(index) : kNotServed;
}

ORVEX_EXPORT int QvVCameraGetResolution(int* index) {
  const int id = CurrentCameraId;
  return id == kResolutionCameraId ? ReadValue(index, DriverFor(id).GetResolution) : kNotServed;
}

ORVEX_EXPORT int QvVCameraSetVideoMessage(int message) {
  const int id = CurrentCameraId;
  return kModelIds.Contains(id) ? DriverFor(id).SetVideoMessage(message) : kNotServed;
}

ORVEX_EXPORT int QvVCameraDisplayEnable(int on) {
  const int id = CurrentCameraId;
  return kModelIds.Contains(id) ? DriverFor(id).DisplayEnable(on) : kNotServed;
}

ORVEX_EXPORT int QvVCameraSaveParameter(int team) {
  const int id = CurrentCameraId;
  return kModelIds.Contains(id) ? DriverFor(id).SaveParameter(team) : kNotServed;
}

ORVEX_EXPORT int QvVCameraReadParameter(int team) {
  const int id = CurrentCameraId;
  return kModelIds.Contains(id) ? DriverFor(id).ReadParameter(team) : kNotServed;
}

ORVEX_EXPORT int QvVCameraGetCurrentParameterTeam(unsigned char* team) {
  const int id = CurrentCameraId;
  return kModelIds.Contains(id) ? ReadValue(team, DriverFor(id).GetCurrentParameterTeam)
                                : kNotServed;
}

ORVEX_EXPORT int QvVCameraSetSpeedMode(int mode) {
  const int id = CurrentCameraId;
  return kSetSpeedModeIds.Contains(id) ? DriverFor(id).SetFrameSpeed(mode) : kNotServed;
}

ORVEX_EXPORT int QvVCameraGetSpeedMode(unsigned char* mode) {
  const int id = CurrentCameraId;
  return kGetSpeedModeIds.Contains(id) ? ReadValue(mode, DriverFor(id).GetFrameSpeed) : kNotServed;
}

ORVEX_EXPORT int QvVCameraReStartLongExpTime(int restart) {
  const int id = CurrentCameraId;
  if (kCancelLongExposureIds.Contains(id))
    return DriverFor(id).CancelLongExposure(restart);
  if (kRestartLongExposureIds.Contains(id))
    return DriverFor(id).RestartLongExposure(restart);
  return kNotServed;
}

ORVEX_EXPORT unsigned QvVCameraGetMaxExposureTime() {
  const int id = CurrentCameraId;
  unsigned value = 0;
  if (kMaxExposureTimeIds.Contains(id)) {
    ReadValue(&value, DriverFor(id).GetMaxExposureTime);
  } else if (id == kMaxExposureCameraId) {
    ReadValue(&value, DriverFor(id).GetMaxExposure,
              [](unsigned ms) { return ms < kMaxExposureCapMs ? ms : kMaxExposureCapMs; });
  }
  return value;
}
