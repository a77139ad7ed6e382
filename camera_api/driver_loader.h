// Finds the model drivers at run time and binds their operations. A driver is
// the library lib<Name>.so, looked for beside libQvVCamera.so first and then
// on the normal library path, so a real driver can be dropped in beside the
// camera library. Libraries stay loaded for the life of the process: a driver
// may still run threads and its callers may hold its function addresses.
#pragma once

#include <string_view>

#include "camera_api/driver_binding.h"

namespace camera_api {

// Gives the binding of a camera id's driver.
class DriverBindingSource {
 public:
  virtual ~DriverBindingSource() = default;
  // Never fails: an id without a driver, a missing library or a missing
  // operation gives "no device" slots.
  virtual const DriverBinding& For(int id) = 0;
};

// dlopen of lib<name>.so beside this library, else by the library path
// (RTLD_NOW | RTLD_LOCAL); null when neither loads.
void* OpenDriverLibrary(std::string_view name);

// Every slot bound to the export prefix + operation of `library`; slots whose
// symbol is missing (all of them for a null library) answer "no device".
DriverBinding BindDriver(void* library, std::string_view prefix);

// The drivers of the id table, each loaded on its id's first use.
DriverBindingSource& LoadedDrivers();

// The binding the exports call for `id`: the installed test source, else the
// loaded drivers.
const DriverBinding& DriverFor(int id);

// Puts a source of the test's own in place of the loaded drivers while alive.
class ScopedDriverBindingSource {
 public:
  explicit ScopedDriverBindingSource(DriverBindingSource& source);
  ~ScopedDriverBindingSource();
  ScopedDriverBindingSource(const ScopedDriverBindingSource&) = delete;
  ScopedDriverBindingSource& operator=(const ScopedDriverBindingSource&) = delete;

 private:
  DriverBindingSource* previous_;
};

}  // namespace camera_api
