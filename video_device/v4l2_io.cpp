#include "video_device/v4l2_io.h"

#include <sys/mman.h>

#include <atomic>
#include <cerrno>

#include "platform/simulator_library.h"

namespace video_device {
namespace {

std::atomic<V4l2Io*> installed{nullptr};

// Stands in when the simulator was asked for but cannot be had: no nodes, so
// no camera, rather than the machine's real ones.
class NoDevicesIo final : public V4l2Io {
 public:
  bool Available() override { return false; }
  std::vector<std::string> ListNodes() override { return {}; }
  int Open(const char*, int) override { return Fail(ENOENT); }
  int Close(int) override { return Fail(EBADF); }
  int Ioctl(int, unsigned long, void*) override { return Fail(EBADF); }
  void* Mmap(std::size_t, int, int, int, off_t) override {
    errno = EBADF;
    return MAP_FAILED;
  }
  int Munmap(void*, std::size_t) override { return Fail(EINVAL); }
  int Poll(pollfd*, nfds_t, int) override { return Fail(EBADF); }

 private:
  static int Fail(int error) {
    errno = error;
    return -1;
  }
};

V4l2Io& ChooseIo() {
  using Entry = V4l2Io* (*)();
  if (auto entry = reinterpret_cast<Entry>(platform::SimulatorEntry(kSimulatedV4l2IoSymbol))) {
    if (V4l2Io* simulated = entry())
      return *simulated;
  }
  // Asked for and missing: no camera (the user has been told), rather than the
  // machine's real ones.
  static NoDevicesIo no_devices;
  if (platform::SimulatorMissing())
    return no_devices;
  return SystemV4l2Io();
}

}  // namespace

V4l2Io& CurrentV4l2Io() {
  if (V4l2Io* io = installed.load())
    return *io;
  return ChooseIo();
}

ScopedV4l2Io::ScopedV4l2Io(V4l2Io& io) : previous_(installed.exchange(&io)) {}

ScopedV4l2Io::~ScopedV4l2Io() {
  installed.store(previous_);
}

}  // namespace video_device
