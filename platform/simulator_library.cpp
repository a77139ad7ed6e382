#include "platform/simulator_library.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/report.h"

namespace platform {
namespace {

constexpr int kDlopenFlags = RTLD_NOW | RTLD_LOCAL;

struct Simulator {
  void* handle = nullptr;
  bool missing = false;
};

std::filesystem::path OwnFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&SimulatorEntry), &info) == 0 ||
      info.dli_fname == nullptr)
    return {};
  return std::filesystem::path(info.dli_fname).parent_path();
}

void* LoadByName() {
  const std::filesystem::path folder = OwnFolder();
  if (!folder.empty()) {
    if (void* handle = dlopen((folder / kSimulatorLibrary).c_str(), kDlopenFlags))
      return handle;
  }
  return dlopen(kSimulatorLibrary, kDlopenFlags);
}

void ReportMissing(const char* requested) {
  const char* error = dlerror();
  std::string text = "The simulated camera \"" + std::string(requested) +
                     "\" was asked for, but the simulator library " + kSimulatorLibrary +
                     " could not be loaded";
  if (error != nullptr)
    text += std::string(" (") + error + ")";
  text += ". No camera is available.";
  Report(text, ReportKind::kMessageBox);
}

// Whether the loaded simulator has a camera of the name asked for; when not,
// the user is told which names it takes.
bool KnowsCamera(void* handle, const char* requested) {
  using Known = int (*)(const char*);
  using Names = const char* (*)();
  const auto known = reinterpret_cast<Known>(dlsym(handle, "OrvexSimulatedCameraKnown"));
  if (known == nullptr || known(requested) != 0)
    return true;
  const auto names = reinterpret_cast<Names>(dlsym(handle, "OrvexSimulatedCameraNames"));
  std::string text = "The simulated camera \"" + std::string(requested) + "\" is unknown";
  if (names != nullptr)
    text += std::string("; the known ones are ") + names();
  text += ". No camera is available.";
  Report(text, ReportKind::kMessageBox);
  return false;
}

Simulator Find() {
  // Already in the process: the host's own copy, whose knobs the host sets.
  if (void* handle = dlopen(kSimulatorLibrary, kDlopenFlags | RTLD_NOLOAD))
    return {handle, false};
  const char* requested = std::getenv(kSimulateCameraVariable);
  if (requested == nullptr || *requested == '\0')
    return {};
  if (void* handle = LoadByName()) {
    // A name it does not know gives no camera at all, as a missing
    // simulator does, rather than the machine's real ones.
    if (!KnowsCamera(handle, requested))
      return {nullptr, true};
    return {handle, false};
  }
  ReportMissing(requested);
  return {nullptr, true};
}

const Simulator& TheSimulator() {
  // Never unloaded: the simulated devices may still serve a driver's threads
  // while the process exits.
  static const Simulator simulator = Find();
  return simulator;
}

}  // namespace

void* SimulatorEntry(const char* name) {
  const Simulator& simulator = TheSimulator();
  return simulator.handle != nullptr ? dlsym(simulator.handle, name) : nullptr;
}

bool SimulatorMissing() {
  return TheSimulator().missing;
}

}  // namespace platform
