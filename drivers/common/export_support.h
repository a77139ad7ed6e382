// What the two libraries' export layers share: fetching the controller with
// the not-initialised code of each operation, and the unit conversions that
// live in the export layer. No exception leaves a library.
#pragma once

#include <cstdint>
#include <new>

#include "drivers/common/camera_controller.h"
#include "drivers/common/driver_model.h"

namespace drivers {

// Runs f on the controller, or returns not_initialised when there is none.
template <typename F>
int WithController(int not_initialised, F&& f) noexcept {
  CCameraController* controller = CCameraController::GetInstance();
  if (controller == nullptr)
    return not_initialised;
  try {
    return f(*controller);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  } catch (...) {
    return kResultFailed;
  }
}

// Creates the controller when needed and initialises it; any failure destroys
// it again and gives -1.
int InitDriver(const DriverModel& model, CameraFrameCallback callback, int mode, HWND display,
               HWND notify) noexcept;
// Saves, closes and destroys the controller; not_initialised when there is none.
int UnInitDriver(int not_initialised) noexcept;

// Milliseconds to sensor rows: truncate((ms x 1000 + rowTime - 1) / rowTime),
// with ms x 1000 wrapping as an unsigned 32-bit product.
std::uint32_t ExposureRowsFromMs(unsigned milliseconds, float row_time_us);
// Sensor rows to milliseconds: truncate(rows x rowTime x 0.001).
unsigned ExposureMsFromRows(std::uint32_t rows, float row_time_us);

}  // namespace drivers
