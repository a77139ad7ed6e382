/*
 * Brings the single controller instance up and down for a library's exports, and converts exposure
 * between milliseconds and sensor rows. InitDriver destroys the instance on failure, so no
 * half-initialised controller remains. UnInitDriver destroys it only after its UnInit succeeds;
 * otherwise the instance stays in place.
 */
#include "drivers/common/export_support.h"

#include <cmath>

namespace drivers {

int InitDriver(const DriverModel& model, CameraFrameCallback callback, int mode, HWND display,
               HWND notify) noexcept {
  try {
    CCameraController* controller = CCameraController::CreateInstance(model);
    if (controller == nullptr)
      return kResultFailed;
    if (controller->Init(display, mode, notify, callback) != kResultDone) {
      CCameraController::DestroyInstance();
      return kResultFailed;
    }
    return kResultDone;
  } catch (...) {
    CCameraController::DestroyInstance();
    return kResultFailed;
  }
}

int UnInitDriver(int not_initialised) noexcept {
  CCameraController* controller = CCameraController::GetInstance();
  if (controller == nullptr)
    return not_initialised;
  try {
    if (controller->UnInit() != kResultDone)
      return not_initialised;
  } catch (...) {
    return not_initialised;
  }
  CCameraController::DestroyInstance();
  return kResultDone;
}

std::uint32_t ExposureRowsFromMs(unsigned milliseconds, float row_time_us) {
  const std::uint32_t product = static_cast<std::uint32_t>(milliseconds) * 1000u;
  const long double row_time = row_time_us;
  // Adding row_time - 1 rounds up for whole-number row times: 10 ms at 30 us gives (10000 + 29) /
  // 30 = 334.3, so 334 rows.
  const long double rows = std::trunc((product + row_time - 1.0L) / row_time);
  // Written as a negation so that NaN also gives 0 and never reaches the cast.
  if (!(rows >= 0.0L))
    return 0;
  if (rows > 4294967295.0L)
    return UINT32_MAX;
  return static_cast<std::uint32_t>(rows);
}

unsigned ExposureMsFromRows(std::uint32_t rows, float row_time_us) {
  const double ms = std::trunc(static_cast<double>(rows) * static_cast<double>(row_time_us) *
                               static_cast<double>(0.001f));
  if (!(ms >= 0.0))
    return 0;
  if (ms > 4294967295.0)
    return UINT32_MAX;
  return static_cast<unsigned>(ms);
}

}  // namespace drivers
