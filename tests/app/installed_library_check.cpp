// Loads an installed camera library by its path, as a program would, and has
// it open the simulated camera (ORVEX_SIMULATE_CAMERA) through its driver:
// the driver and the simulator must come from the library's own folder.
// Links none of the project's libraries, so every copy in the process is one
// it loaded from there. Usage: installed_library_check FOLDER
#include <dlfcn.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

struct CameraIdInfo {
  int reserved;
  int id;
  const char* name;
};

using IntCall = int (*)();
using IdCall = CameraIdInfo (*)();
using InitCall = int (*)(unsigned char mode, void* display, void* notify);

bool Mapped(const std::string& path) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.size() >= path.size() &&
        line.compare(line.size() - path.size(), path.size(), path) == 0)
      return true;
  }
  return false;
}

template <typename Call>
Call Find(void* library, const char* name) {
  return reinterpret_cast<Call>(dlsym(library, name));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  void* library = dlopen((folder + "/libQvVCamera.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::fprintf(stderr, "cannot load the camera library: %s\n", dlerror());
    return 1;
  }
  const auto reflash = Find<IntCall>(library, "QvVCamera_ReflashCamera");
  const auto camera_id = Find<IdCall>(library, "QvVCameraGetCameraID");
  const auto init = Find<InitCall>(library, "QvVCameraInit");
  const auto uninit = Find<IntCall>(library, "QvVCameraUnInit");
  if (reflash == nullptr || camera_id == nullptr || init == nullptr || uninit == nullptr) {
    std::fprintf(stderr, "the camera library lacks its exports\n");
    return 1;
  }
  reflash();
  const CameraIdInfo found = camera_id();
  if (found.id != 30) {
    std::fprintf(stderr, "the simulated colour camera was not found (id %d)\n", found.id);
    return 1;
  }
  const int opened = init(0, nullptr, nullptr);
  int failures = 0;
  if (opened != 1) {
    std::fprintf(stderr, "the driver did not open the simulated camera (%d)\n", opened);
    ++failures;
  }
  for (const char* name : {"libQwXav.so", "liborvex_sim.so", "liborvex_platform.so"}) {
    if (!Mapped(folder + "/" + name)) {
      std::fprintf(stderr, "%s was not loaded from %s\n", name, folder.c_str());
      ++failures;
    }
  }
  if (opened == 1)
    uninit();
  return failures == 0 ? 0 : 1;
}
