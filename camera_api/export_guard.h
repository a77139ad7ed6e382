// What every export of the camera library runs through, so that no exception
// crosses into the host: an allocation failure or a file-system error while
// listing devices or loading a driver becomes the export's failure answer.
//
// Dispatch adds what the exports that call a driver share: read the current
// camera id once, serve only the ids of the export's set, and call the driver
// of that id (or of the id it borrows an operation from).
#pragma once

#include <exception>
#include <type_traits>

#include "camera_api/camera_id_set.h"
#include "camera_api/current_camera_id.h"
#include "camera_api/driver_loader.h"

namespace camera_api {

// What an export that calls no driver answers: its id is not served.
inline constexpr int kNotServed = 0;
// What a driver call answers when it did what was asked.
inline constexpr int kDriverDone = 1;

// Tells the host (as debug text) which failure an export swallowed.
void ReportExportFailure(const char* what) noexcept;

// Runs body() and gives its result, or `failed` when it throws.
template <typename Result, typename Body>
Result GuardedExport(Result failed, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::exception& error) {
    ReportExportFailure(error.what());
  } catch (...) {
    ReportExportFailure("unknown exception");
  }
  return failed;
}

// The driver id that serves `id`: its own.
constexpr int OwnDriver(int id) {
  return id;
}

// For the current id in `served`: call(driver) or call(driver, id), with the
// driver of route(id). Other ids, and anything thrown, answer kNotServed.
template <typename Call, typename Route = int (*)(int)>
int Dispatch(CameraIdSet served, Call&& call, Route route = &OwnDriver) noexcept {
  return GuardedExport(kNotServed, [&]() -> int {
    const int id = CurrentCameraId;
    if (!served.Contains(id))
      return kNotServed;
    const DriverBinding& driver = DriverFor(route(id));
    if constexpr (std::is_invocable_v<Call&, const DriverBinding&>) {
      return call(driver);
    } else {
      return call(driver, id);
    }
  });
}

}  // namespace camera_api
