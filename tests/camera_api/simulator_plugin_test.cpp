// The simulator is a plug-in, never a dependency of what ships: the driver
// libraries and the camera library do not link it, and without it they still
// load and answer, with no camera.
//
// This program links none of the project's libraries, so that the only copies
// in the process are the ones it loads itself.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/drivers/scratch_folder.h"

namespace {

using testing_support::ScratchFolder;

// The libraries named in a shared library's dynamic section (its NEEDED
// entries), as readelf -d lists them.
std::vector<std::string> NeededLibraries(const std::string& library) {
  const std::string command = "readelf -d '" + library + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::vector<std::string> names;
  if (!pipe)
    return names;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
    const std::string text(line);
    if (text.find("(NEEDED)") == std::string::npos)
      continue;
    const auto open = text.find('[');
    const auto close = text.find(']', open);
    if (open != std::string::npos && close != std::string::npos)
      names.push_back(text.substr(open + 1, close - open - 1));
  }
  return names;
}

TEST(SimulatorPlugin, NoShippedLibraryLinksTheSimulator) {
  for (const char* library : {XOMII_LIBRARY, XAV_LIBRARY, QVVCAMERA_LIBRARY}) {
    SCOPED_TRACE(library);
    const std::vector<std::string> needed = NeededLibraries(library);
    // The platform library is always there: the dynamic section was read.
    EXPECT_NE(std::find(needed.begin(), needed.end(), "liborvex_platform.so"), needed.end());
    for (const std::string& name : needed)
      EXPECT_EQ(name.find("orvex_sim"), std::string::npos) << name;
  }
}

// Sends standard error to a file while alive.
class CapturedStandardError {
 public:
  explicit CapturedStandardError(const std::string& file) : file_(file) {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
  }
  ~CapturedStandardError() { Restore(); }
  CapturedStandardError(const CapturedStandardError&) = delete;
  CapturedStandardError& operator=(const CapturedStandardError&) = delete;

  std::string Text() {
    Restore();
    return testing_support::ReadBytes(file_);
  }

 private:
  void Restore() {
    if (saved_ < 0)
      return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
  }
  std::string file_;
  int saved_ = -1;
};

template <typename Function>
Function Bind(void* library, const char* name) {
  return reinterpret_cast<Function>(dlsym(library, name));
}

int CountOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

struct CameraIdInfo {
  int reserved;
  int id;
  const char* name;
};

TEST(SimulatorPlugin, WithoutTheSimulatorLibraryThereIsNoCameraAndAClearMessage) {
  // A folder with the shipped libraries and no simulator beside them: what a
  // machine without the simulator installed has.
  ScratchFolder folder;
  for (const char* library : {PLATFORM_LIBRARY, XOMII_LIBRARY, XAV_LIBRARY, QVVCAMERA_LIBRARY})
    std::filesystem::copy_file(library, folder.path() / std::filesystem::path(library).filename());
  ::setenv("ORVEX_SIMULATE_CAMERA", "xav", 1);

  // The platform copy first, so that the others bind to it and it looks for
  // the simulator beside itself, in the folder.
  void* platform = dlopen(folder.File("liborvex_platform.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(platform, nullptr) << dlerror();
  void* camera = dlopen(folder.File("libQvVCamera.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(camera, nullptr) << dlerror();
  void* xav = dlopen(folder.File("libQwXav.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(xav, nullptr) << dlerror();
  void* xomii = dlopen(folder.File("libQwXomII.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(xomii, nullptr) << dlerror();

  using Init = int (*)(void*, int, void*, void*);
  const auto xav_init = Bind<Init>(xav, "QvXavCCameraInit");
  const auto xomii_init = Bind<Init>(xomii, "QvXomIIBWCameraInit");
  const auto reflash = Bind<int (*)()>(camera, "QvVCamera_ReflashCamera");
  const auto camera_id = Bind<CameraIdInfo (*)()>(camera, "QvVCameraGetCameraID");
  const auto set_camera = Bind<int (*)(int)>(camera, "QvVCamera_SetCamera");
  const auto camera_init = Bind<int (*)(unsigned char, void*, void*)>(camera, "QvVCameraInit");
  ASSERT_TRUE(xav_init && xomii_init && reflash && camera_id && set_camera && camera_init);

  CapturedStandardError errors(folder.File("stderr.txt"));
  // The camera library detects nothing; the drivers answer "no device".
  EXPECT_EQ(reflash(), 1);
  EXPECT_EQ(camera_id().id, -1);
  EXPECT_EQ(xav_init(nullptr, 0, nullptr, nullptr), -1);
  EXPECT_EQ(xomii_init(nullptr, 0, nullptr, nullptr), -1);
  // Chosen by hand, the colour camera's driver is reached and finds none.
  set_camera(30);
  EXPECT_EQ(camera_init(0, nullptr, nullptr), -1);
  set_camera(-1);

  // Told once, by the process's one platform library.
  const std::string text = errors.Text();
  EXPECT_EQ(CountOf(text, "liborvex_sim.so could not be loaded"), 1) << text;
  EXPECT_NE(text.find("\"xav\""), std::string::npos) << text;
  ::unsetenv("ORVEX_SIMULATE_CAMERA");
}

}  // namespace
