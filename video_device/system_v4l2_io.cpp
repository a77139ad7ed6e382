// The kernel's V4L2 nodes: the system calls themselves, and the video nodes
// the device folder holds.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "video_device/v4l2_io.h"

namespace video_device {
namespace {

constexpr char kDeviceFolder[] = "/dev";
constexpr std::string_view kVideoNodePrefix = "video";

// Hands each call straight to the system and leaves results and errno as they come; retries and
// error handling are up to the caller.
class SystemIo final : public V4l2Io {
 public:
  std::vector<std::string> ListNodes() override {
    std::vector<std::string> nodes;
    std::error_code error;
    // With the error_code a folder that cannot be opened yields an empty list, not an exception.
    // The order of entries is unspecified.
    for (const auto& entry : std::filesystem::directory_iterator(kDeviceFolder, error)) {
      const std::string name = entry.path().filename().string();
      // Only the name is tested: video0 and video10 pass, whether or not the node can capture.
      if (name.starts_with(kVideoNodePrefix))
        nodes.push_back(entry.path().string());
    }
    return nodes;
  }
  int Open(const char* path, int flags) override { return ::open(path, flags); }
  int Close(int fd) override { return ::close(fd); }
  int Ioctl(int fd, unsigned long request, void* argument) override {
    return ::ioctl(fd, request, argument);
  }
  void* Mmap(std::size_t length, int protection, int flags, int fd, off_t offset) override {
    // Failure is MAP_FAILED, not null.
    return ::mmap(nullptr, length, protection, flags, fd, offset);
  }
  int Munmap(void* address, std::size_t length) override { return ::munmap(address, length); }
  int Poll(pollfd* fds, nfds_t count, int timeout_ms) override {
    return ::poll(fds, count, timeout_ms);
  }
};

}  // namespace

V4l2Io& SystemV4l2Io() {
  // Created on the first call and kept until static destruction.
  static SystemIo io;
  return io;
}

}  // namespace video_device
