// The exports that read and change the current camera's settings. Each goes
// through Dispatch (export_guard.h): it reads the current id once; an id the
// export does not serve answers 0 and calls nothing. A driver writes into a value of our own, which
// reaches the caller (remapped where the model numbers a setting differently) only when the driver
// reports success, so a failed call never leaves half-written or unmapped values behind.
#include <cmath>
#include <limits>

#include "camera_api/camera_id_set.h"
#include "camera_api/current_camera_id.h"
#include "camera_api/driver_loader.h"
#include "camera_api/export_guard.h"
#include "camera_api/qvvcamera.h"
#include "platform/clock.h"

using camera_api::CameraIdSet;
using camera_api::Dispatch;
using camera_api::DriverBinding;
using camera_api::kDriverDone;
using camera_api::kModelIds;
using camera_api::kNotServed;

namespace {

// Each id set here is the gate of one or more exports: Dispatch tests the current id against it
// before it looks up a driver, so an id left out gets 0 without its library being loaded by that
// call. This one serves four exports, the AE state and AE target pairs.
constexpr CameraIdSet kAeIds = kModelIds.Without({32, 33});
// Narrower than the colour-gain set by ids 10 and 12: those two take manual colour gains and
// saturation but answer 0 to the white-balance switch.
constexpr CameraIdSet kAwbIds = kModelIds.Without({10, 12, 16, 17, 18, 24, 32, 33, 36, 37});
constexpr CameraIdSet kColourGainIds = kModelIds.Without({16, 17, 18, 24, 32, 33, 36, 37});
constexpr CameraIdSet kColourEnhancementIds = kModelIds.Without({18, 32, 33, 36, 37});
constexpr CameraIdSet kDataWideIds{10, 11, 12, 13, 14, 16, 17, 21, 23,
                                   24, 25, 29, 31, 32, 33, 36, 37};
constexpr int kRenamedDataWideCameraId = 10;  // its driver calls it "DataDataWide"
constexpr CameraIdSet kMonochromeIds = kModelIds.Without({16, 17, 24, 32, 33, 36, 37});
// Id 13 is barred from setting the frame speed but not from reading it, which is why the two sets
// are kept apart.
constexpr CameraIdSet kSetFrameSpeedIds = kModelIds.Without({13, 14, 16, 17, 21, 23, 24, 25});
constexpr CameraIdSet kGetFrameSpeedIds = kModelIds.Without({14, 16, 17, 21, 23, 24, 25});
constexpr CameraIdSet kLightFrequencyIds{1, 3, 4, 8, 18, 26, 27};
constexpr CameraIdSet kB2RgbModeIds{1, 3, 4, 27};
constexpr CameraIdSet kFpsIds{1, 3, 4, 8, 26};
constexpr CameraIdSet kResolutionIds{29};
// The ids the frame-speed sets leave out for both directions (14, 16, 17, 21, 23, 24, 25) reach
// the same driver operation through the speed-mode exports. Id 28 can be read there but not set.
constexpr CameraIdSet kSetSpeedModeIds{14, 16, 17, 21, 23, 24, 25, 31, 36};
constexpr CameraIdSet kGetSpeedModeIds{14, 16, 17, 21, 23, 24, 25, 28, 31, 36};
constexpr CameraIdSet kCancelLongExposureIds{10, 11, 12, 13};
// Must stay disjoint from the cancel set: the export serves the union and tests the cancel set
// first, so an id in both would never reach RestartLongExposure.
constexpr CameraIdSet kRestartLongExposureIds{14, 16, 17, 21, 23, 24, 25, 29, 32, 33, 36, 37};
constexpr CameraIdSet kMaxExposureTimeIds{1, 3, 4, 18, 26, 27, 29, 32, 33, 37};
// Kept out of the set above because its driver answers through another operation, GetMaxExposure,
// whose value is also capped.
constexpr int kMaxExposureCameraId = 31;
constexpr unsigned kMaxExposureCapMs = 27000;

// Id 16's own library lacks the AE target and row time; the id-10 library
// serves them.
constexpr int kBorrowingCameraId = 16;
constexpr int kLendingCameraId = 10;
// A route for Dispatch: it picks whose driver is called, after the current id has passed the
// served set. With id 16 current, the set must hold 16, the driver is that of id 10, and the call
// still receives 16 as its id. Other ids map to themselves.
constexpr int BorrowedDriver(int id) {
  return id == kBorrowingCameraId ? kLendingCameraId : id;
}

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
// Differs from the set above by id 32, which has its own read-back rule.
constexpr CameraIdSet kSpeedTwoUpReadsZeroIds{30, 33, 34, 35, 36, 37};
constexpr int kSpeedSwappedCameraId = 31;  // speeds 0 and 1 exchanged both ways
constexpr int kSpeedNonZeroReadsZeroCameraId = 32;

// Calls `call` with a value of our own and hands it to `out`, through `remap`,
// only when the driver succeeded.
template <typename T, typename Call, typename Remap>
int ReadValue(T* out, Call&& call, Remap&& remap) {
  // The driver gets the address of this local even when the host passed null, so the call still
  // runs and its result is still reported. It starts at zero, so a driver that succeeds without
  // writing yields 0 (before any remapping).
  T value{};
  const int result = call(&value);
  // Success is exactly 1. Any other result, non-zero ones included, leaves the host's variable as
  // it was.
  if (result == kDriverDone && out != nullptr)
    *out = remap(value);
  return result;
}

template <typename T, typename Call>
int ReadValue(T* out, Call&& call) {
  // T comes from the host's pointer, so the driver operation must accept a pointer to that same
  // type.
  return ReadValue(out, call, [](T value) { return value; });
}

// A float row time as the host's int, truncated toward zero; values no int
// holds become its nearest limit (and not-a-number 0).
int RowTimeToInt(float microseconds) {
  // Must come first: not-a-number fails both range comparisons below and would reach the cast,
  // where converting it is undefined behaviour.
  if (std::isnan(microseconds))
    return 0;
  // The largest int, 2147483647, rounds up to 2147483648 as a float. Hence >= and not >: the float
  // 2147483648 itself does not fit an int, while the next lower float, 2147483520, does.
  if (microseconds >= static_cast<float>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  // The smallest int is a power of two and exact as a float, so the equal case gives the same
  // answer on either path.
  if (microseconds <= static_cast<float>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  return static_cast<int>(microseconds);
}

// The bounds must rise, since the first one above the time ends the search. They are exclusive:
// 108 ms gives speed 0, 109 gives 1, 218 gives 1, 219 gives 2, 436 gives 2, and 437 or more runs
// through the loop and gives 3.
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
  // The lambda runs before Dispatch returns, so capturing the arguments by reference is fine. The
  // driver's own result is passed on as it is.
  return Dispatch(kAeIds, [&](const DriverBinding& driver) { return driver.SetAeState(on); });
}

ORVEX_EXPORT int QvVCameraGetAeState(int* on) {
  // The driver's slot is itself the callable: ReadValue calls it with the address of its local
  // value.
  return Dispatch(kAeIds,
                  [&](const DriverBinding& driver) { return ReadValue(on, driver.GetAeState); });
}

ORVEX_EXPORT int QvVCameraSetAWBState(int on) {
  return Dispatch(kAwbIds, [&](const DriverBinding& driver) { return driver.SetAWBState(on); });
}

ORVEX_EXPORT int QvVCameraSetAeTarget(int target) {
  // Setter and getter must use the same route, so that with id 16 current the target is read back
  // from the library that received it.
  return Dispatch(
      kAeIds, [&](const DriverBinding& driver) { return driver.SetAeTarget(target); },
      BorrowedDriver);
}

ORVEX_EXPORT int QvVCameraGetAeTarget(unsigned char* target) {
  return Dispatch(
      kAeIds, [&](const DriverBinding& driver) { return ReadValue(target, driver.GetAeTarget); },
      BorrowedDriver);
}

ORVEX_EXPORT int QvVCameraSetExposureTime(unsigned milliseconds) {
  return Dispatch(kModelIds, [&](const DriverBinding& driver, int id) {
    // The speed goes to the driver before the time it was chosen for: 300 ms sends speed 2, then
    // the exposure. The export's answer is that of SetExposureTime alone. QvVCameraSetSpeedMode
    // also serves this id, so a mode set there lasts until the next exposure change.
    if (id == kSpeedByExposureCameraId)
      driver.SetFrameSpeed(SpeedForExposure(milliseconds));
    return driver.SetExposureTime(milliseconds);
  });
}

ORVEX_EXPORT int QvVCameraGetExposureTime(unsigned* milliseconds) {
  return Dispatch(kModelIds, [&](const DriverBinding& driver, int id) {
    if (id != kSlowExposureCameraId)
      return ReadValue(milliseconds, driver.GetExposureTime);
    unsigned value = 0;
    // The first read comes before any sleep, so an exposure that is already measured costs no
    // delay.
    int result = driver.GetExposureTime(&value);
    // Waits only while the driver succeeds with "not measured yet", and not for
    // ever: a camera that never measures must not hang the host.
    for (unsigned waited = 0; result == kDriverDone && value == 0 && waited < kExposureWaitLimitMs;
         waited += kExposurePollMs) {
      // The calling thread blocks here. The limit counts requested sleeps, 2000 / 5 = 400 at most,
      // and not the time spent in the driver, so the whole wait can last longer than two seconds.
      platform::CurrentClock().SleepMs(kExposurePollMs);
      result = driver.GetExposureTime(&value);
    }
    // When the wait runs out while the driver still succeeds, the host gets 1 with a value of 0,
    // meaning that no exposure has been measured yet.
    if (result == kDriverDone && milliseconds != nullptr)
      *milliseconds = value;
    return result;
  });
}

ORVEX_EXPORT int QvVCameraGetRowTime(int* microseconds) {
  // Id 16 borrows; no id that reports a float row time does.
  return Dispatch(
      kModelIds,
      [&](const DriverBinding& driver, int id) {
        // The id tested is the current one, not the lender's: 16 is outside the float set, so the
        // int form is called on the driver of id 10. The id must match the slot's form, as the two
        // write different types through the pointer.
        if (!kFloatRowTimeIds.Contains(id))
          return ReadValue(microseconds, driver.GetRowTime);
        // A driver that reports success without writing leaves a row time of 1 for the host.
        float row_time = 1.0f;
        const int result = driver.GetRowTimeFloat(&row_time);
        if (result == kDriverDone && microseconds != nullptr)
          *microseconds = RowTimeToInt(row_time);
        return result;
      },
      BorrowedDriver);
}

ORVEX_EXPORT int QvVCameraSetAnalogGain(int gain) {
  return Dispatch(kModelIds,
                  [&](const DriverBinding& driver) { return driver.SetAnalogGain(gain); });
}

ORVEX_EXPORT int QvVCameraGetAnalogGain(unsigned short* gain) {
  return Dispatch(kModelIds, [&](const DriverBinding& driver) {
    return ReadValue(gain, driver.GetAnalogGain);
  });
}

ORVEX_EXPORT int QvVCameraSetGain(unsigned short red, unsigned short green, unsigned short blue) {
  return Dispatch(kColourGainIds,
                  [&](const DriverBinding& driver) { return driver.SetGain(red, green, blue); });
}

ORVEX_EXPORT int QvVCameraGetGain(int* red, int* green, int* blue) {
  return Dispatch(kColourGainIds, [&](const DriverBinding& driver) {
    // Three outputs do not fit ReadValue, so its rule is repeated by hand: own values, copied on
    // success. Each pointer is tested separately, so a host may ask for a single channel and pass
    // null for the others.
    int r = 0, g = 0, b = 0;
    const int result = driver.GetGain(&r, &g, &b);
    if (result == kDriverDone) {
      if (red != nullptr)
        *red = r;
      if (green != nullptr)
        *green = g;
      if (blue != nullptr)
        *blue = b;
    }
    return result;
  });
}

ORVEX_EXPORT int QvVCameraSetGamma(int gamma) {
  return Dispatch(kModelIds, [&](const DriverBinding& driver) { return driver.SetGamma(gamma); });
}

ORVEX_EXPORT int QvVCameraGetGamma(unsigned char* gamma) {
  // The setter takes an int but the getter fills a single byte. A host that passes the address of
  // a wider variable keeps that variable's other bytes. The contrast and saturation pairs work the
  // same way.
  return Dispatch(kModelIds,
                  [&](const DriverBinding& driver) { return ReadValue(gamma, driver.GetGamma); });
}

ORVEX_EXPORT int QvVCameraSetSaturation(int saturation) {
  return Dispatch(kColourGainIds,
                  [&](const DriverBinding& driver) { return driver.SetSaturation(saturation); });
}

ORVEX_EXPORT int QvVCameraGetSaturation(unsigned char* saturation) {
  return Dispatch(kColourGainIds, [&](const DriverBinding& driver) {
    return ReadValue(saturation, driver.GetSaturation);
  });
}

ORVEX_EXPORT int QvVCameraSetColorEnhancement(int on) {
  // This set does not exclude ids 16, 17 and 24, although the colour-gain set does, so one cannot
  // stand in for the other.
  return Dispatch(kColourEnhancementIds,
                  [&](const DriverBinding& driver) { return driver.SetColorEnhancement(on); });
}

ORVEX_EXPORT int QvVCameraGetColorEnhancement(int* on) {
  return Dispatch(kColourEnhancementIds, [&](const DriverBinding& driver) {
    return ReadValue(on, driver.GetColorEnhancement);
  });
}

ORVEX_EXPORT int QvVCameraSetDataWide(int wide) {
  return Dispatch(kDataWideIds, [&](const DriverBinding& driver, int id) {
    // Slots are bound by operation name, so id 10 has to go through its own slot here and in the
    // getter below.
    return id == kRenamedDataWideCameraId ? driver.SetDataDataWide(wide) : driver.SetDataWide(wide);
  });
}

ORVEX_EXPORT int QvVCameraGetDataWide(int* wide) {
  return Dispatch(kDataWideIds, [&](const DriverBinding& driver, int id) {
    return ReadValue(wide,
                     id == kRenamedDataWideCameraId ? driver.GetDataDataWide : driver.GetDataWide);
  });
}

ORVEX_EXPORT int QvVCameraSetContrast(int contrast) {
  return Dispatch(kModelIds,
                  [&](const DriverBinding& driver) { return driver.SetContrast(contrast); });
}

ORVEX_EXPORT int QvVCameraGetContrast(unsigned char* contrast) {
  return Dispatch(kModelIds, [&](const DriverBinding& driver) {
    return ReadValue(contrast, driver.GetContrast);
  });
}

ORVEX_EXPORT int QvVCameraSetMirror(int axis, int on) {
  return Dispatch(kModelIds,
                  [&](const DriverBinding& driver) { return driver.SetMirror(axis, on); });
}

ORVEX_EXPORT int QvVCameraGetMirror(int axis, int* on) {
  return Dispatch(kModelIds, [&](const DriverBinding& driver) {
    // The driver takes the axis ahead of the pointer. The lambda fixes the axis, leaving the
    // one-pointer call that ReadValue makes.
    return ReadValue(on, [&](int* value) { return driver.GetMirror(axis, value); });
  });
}

ORVEX_EXPORT int QvVCameraSetMonochrome(int on) {
  return Dispatch(kMonochromeIds,
                  [&](const DriverBinding& driver) { return driver.SetMonochrome(on); });
}

ORVEX_EXPORT int QvVCameraGetMonochrome(int* on) {
  return Dispatch(kMonochromeIds,
                  [&](const DriverBinding& driver) { return ReadValue(on, driver.GetMonochrome); });
}

ORVEX_EXPORT int QvVCameraSetFrameSpeed(int speed) {
  return Dispatch(kSetFrameSpeedIds, [&](const DriverBinding& driver, int id) {
    // For id 30 the host's 0 goes out as 2, while 1 and 2 go unchanged. For id 31, 0 goes out as 1
    // and 1 as 0, and other values pass as they are. Changes here must be matched by the remapping
    // in QvVCameraGetFrameSpeed.
    int driver_speed = speed;
    if (kSpeedZeroIsTwoIds.Contains(id) && speed == 0)
      driver_speed = 2;
    else if (id == kSpeedSwappedCameraId && (speed == 0 || speed == 1))
      driver_speed = 1 - speed;
    return driver.SetFrameSpeed(driver_speed);
  });
}

ORVEX_EXPORT int QvVCameraGetFrameSpeed(unsigned char* speed) {
  return Dispatch(kGetFrameSpeedIds, [&](const DriverBinding& driver, int id) {
    return ReadValue(speed, driver.GetFrameSpeed, [id](unsigned char value) {
      // Undoes the setter's mapping: 0 was sent as 2 and reads back as 0, 1 stays 1. A host speed
      // of 2 also reads back as 0. The casts are needed because these conditional expressions are
      // ints, and all returns of the lambda must deduce one type.
      if (kSpeedTwoUpReadsZeroIds.Contains(id))
        return static_cast<unsigned char>(value >= 2 ? 0 : value);
      // Driver 1 reads as 0 and driver 0 as 1. Values of 2 or more read as 0 too, so they do not
      // come back as they were set.
      if (id == kSpeedSwappedCameraId)
        return static_cast<unsigned char>(value == 0 ? 1 : 0);
      // The result does not depend on the driver's value for this id: 0, 1 and 2 all read as 0.
      if (id == kSpeedNonZeroReadsZeroCameraId)
        return static_cast<unsigned char>(0);
      return value;
    });
  });
}

ORVEX_EXPORT int QvVCameraSetLightFrquency(int frequency) {
  return Dispatch(kLightFrequencyIds,
                  [&](const DriverBinding& driver) { return driver.SetLightFrquency(frequency); });
}

ORVEX_EXPORT int QvVCameraGetLightFrquency(unsigned char* frequency) {
  return Dispatch(kLightFrequencyIds, [&](const DriverBinding& driver) {
    return ReadValue(frequency, driver.GetLightFrquency);
  });
}

ORVEX_EXPORT int QvVCameraSetB2RGBMode(int mode) {
  return Dispatch(kB2RgbModeIds,
                  [&](const DriverBinding& driver) { return driver.SetB2RGBMode(mode); });
}

ORVEX_EXPORT int QvVCameraGetB2RGBMode(unsigned char* mode) {
  return Dispatch(kB2RgbModeIds, [&](const DriverBinding& driver) {
    return ReadValue(mode, driver.GetB2RGBMode);
  });
}

// The null test and the copy on success that the other getters here get do not apply: the host's
// pointer, null or not, goes to the driver.
ORVEX_EXPORT int QvVCameraGetFPS(void* rate) {
  // The value's type is the driver's own, so it is passed straight through.
  return Dispatch(kFpsIds, [&](const DriverBinding& driver) { return driver.GetFPS(rate); });
}

ORVEX_EXPORT int QvVCameraSetResolution(int index) {
  return Dispatch(kResolutionIds,
                  [&](const DriverBinding& driver) { return driver.SetResolution(index); });
}

ORVEX_EXPORT int QvVCameraGetResolution(int* index) {
  return Dispatch(kResolutionIds, [&](const DriverBinding& driver) {
    return ReadValue(index, driver.GetResolution);
  });
}

ORVEX_EXPORT int QvVCameraSetVideoMessage(int message) {
  return Dispatch(kModelIds,
                  [&](const DriverBinding& driver) { return driver.SetVideoMessage(message); });
}

ORVEX_EXPORT int QvVCameraDisplayEnable(int on) {
  return Dispatch(kModelIds, [&](const DriverBinding& driver) { return driver.DisplayEnable(on); });
}

ORVEX_EXPORT int QvVCameraSaveParameter(int team) {
  // The team number goes to the driver as given, here and in QvVCameraReadParameter; no range is
  // applied on the way.
  return Dispatch(kModelIds,
                  [&](const DriverBinding& driver) { return driver.SaveParameter(team); });
}

ORVEX_EXPORT int QvVCameraReadParameter(int team) {
  return Dispatch(kModelIds,
                  [&](const DriverBinding& driver) { return driver.ReadParameter(team); });
}

ORVEX_EXPORT int QvVCameraGetCurrentParameterTeam(unsigned char* team) {
  return Dispatch(kModelIds, [&](const DriverBinding& driver) {
    return ReadValue(team, driver.GetCurrentParameterTeam);
  });
}

ORVEX_EXPORT int QvVCameraSetSpeedMode(int mode) {
  // Same driver operation as QvVCameraSetFrameSpeed but without its renumbering. Mode 0 arrives as
  // 0 on ids 31 and 36, where a frame speed of 0 would be sent as 1 and 2.
  return Dispatch(kSetSpeedModeIds,
                  [&](const DriverBinding& driver) { return driver.SetFrameSpeed(mode); });
}

ORVEX_EXPORT int QvVCameraGetSpeedMode(unsigned char* mode) {
  return Dispatch(kGetSpeedModeIds, [&](const DriverBinding& driver) {
    // Gives the driver's own number: 2 on id 36 reads as 2 here and as 0 through
    // QvVCameraGetFrameSpeed.
    return ReadValue(mode, driver.GetFrameSpeed);
  });
}

ORVEX_EXPORT int QvVCameraReStartLongExpTime(int restart) {
  return Dispatch(
      kCancelLongExposureIds | kRestartLongExposureIds, [&](const DriverBinding& driver, int id) {
        // Both operations receive the host's argument unchanged; which one runs depends on the id
        // alone.
        return kCancelLongExposureIds.Contains(id) ? driver.CancelLongExposure(restart)
                                                   : driver.RestartLongExposure(restart);
      });
}

ORVEX_EXPORT unsigned QvVCameraGetMaxExposureTime() {
  // Stays 0 when the id is not served, the driver fails or something is thrown, because Dispatch's
  // result is dropped. The host cannot tell these cases from a driver that reports 0.
  unsigned value = 0;
  // The driver's answer is the value alone: a failure reads as 0.
  Dispatch(kMaxExposureTimeIds | CameraIdSet{kMaxExposureCameraId},
           [&](const DriverBinding& driver, int id) {
             if (id != kMaxExposureCameraId)
               return ReadValue(&value, driver.GetMaxExposureTime);
             // The cap is applied to the driver's value on success: 26999 passes unchanged, 30000
             // becomes 27000.
             return ReadValue(&value, driver.GetMaxExposure, [](unsigned ms) {
               return ms < kMaxExposureCapMs ? ms : kMaxExposureCapMs;
             });
           });
  return value;
}
