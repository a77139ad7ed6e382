#include "camera_api/driver_loader.h"

#include <dlfcn.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>

#include "camera_api/camera_type_table.h"

namespace camera_api {
namespace {

// RTLD_NOW makes a driver with unresolved symbols fail here rather than in a later call.
constexpr int kDlopenFlags = RTLD_NOW | RTLD_LOCAL;
// Sizes the entry array, so it must rise with the highest id in the camera type table; ids above
// it get no driver.
constexpr int kHighestCameraId = 37;

// The folder libQvVCamera.so was loaded from, or empty.
std::filesystem::path OwnFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&OpenDriverLibrary), &info) == 0 ||
      info.dli_fname == nullptr)
    return {};
  return std::filesystem::path(info.dli_fname).parent_path();
}

class LoadedDriverTable final : public DriverBindingSource {
 public:
  const DriverBinding& For(int id) override {
    if (id < 0 || id > kHighestCameraId)
      return no_driver_;
    auto& entry = entries_[static_cast<std::size_t>(id)];
    // Loading once per id, on first use, keeps a missing outside driver from
    // costing anything until its camera is chosen.
    std::call_once(entry.loaded, [&] {
      const CameraType* row = FindCameraType(id);
      if (row == nullptr || row->driver_library == nullptr || row->model_prefix == nullptr)
        return;
      entry.binding = BindDriver(OpenDriverLibrary(row->driver_library), row->model_prefix);
    });
    return entry.binding;
  }

 private:
  struct Entry {
    std::once_flag loaded;
    DriverBinding binding;
  };
  std::array<Entry, kHighestCameraId + 1> entries_;
  const DriverBinding no_driver_{};
};

std::atomic<DriverBindingSource*> installed_source{nullptr};

}  // namespace

void* OpenDriverLibrary(std::string_view name) {
  const std::string file = "lib" + std::string(name) + ".so";
  const std::filesystem::path folder = OwnFolder();
  if (!folder.empty()) {
    if (void* handle = dlopen((folder / file).c_str(), kDlopenFlags))
      return handle;
  }
  // Falls back to the system's library search when the copy beside this library is absent or does
  // not load.
  return dlopen(file.c_str(), kDlopenFlags);
}

DriverBinding BindDriver(void* library, std::string_view prefix) {
  DriverBinding binding;
  if (library == nullptr)
    return binding;
  const std::string stem(prefix);
// Prefix "QvXepCamera" and operation "Init" give "QvXepCameraInit". Slots that share an operation
// name receive the same address under different signatures, so only the form the model really has
// may be called.
#define QVV_BIND_SLOT(slot, name, signature)                                   \
  if (void* symbol = dlsym(library, (stem + name).c_str()); symbol != nullptr) \
    binding.slot = reinterpret_cast<std::add_pointer_t<signature>>(symbol);
  QVV_DRIVER_OPERATIONS(QVV_BIND_SLOT)
#undef QVV_BIND_SLOT
  return binding;
}

DriverBindingSource& LoadedDrivers() {
  static LoadedDriverTable table;
  return table;
}

const DriverBinding& DriverFor(int id) {
  if (DriverBindingSource* source = installed_source.load())
    return source->For(id);
  return LoadedDrivers().For(id);
}

// Remembers the source it replaces, so scopes can nest but must end in reverse order. The given
// source must outlive the scope.
ScopedDriverBindingSource::ScopedDriverBindingSource(DriverBindingSource& source)
    : previous_(installed_source.exchange(&source)) {}

ScopedDriverBindingSource::~ScopedDriverBindingSource() {
  installed_source.store(previous_);
}

}  // namespace camera_api
