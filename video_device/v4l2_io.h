// The seam under every video-device camera: the few system calls that talk to
// a V4L2 node. On a real machine they are the kernel's own; under
// ORVEX_SIMULATE_CAMERA the simulator plug-in stands in for them, and tests
// install an implementation directly. Calls follow the system calls' contract:
// -1 (MAP_FAILED for Mmap) with errno set on failure.
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace video_device {

class V4l2Io {
 public:
  virtual ~V4l2Io() = default;

  // Whether there is a video-device layer to talk to at all (false when the
  // simulator was asked for and could not be loaded).
  virtual bool Available() { return true; }
  // The device nodes that may be video devices ("/dev/video0", ...), in any
  // order; the callers sort and filter them.
  virtual std::vector<std::string> ListNodes() = 0;

  virtual int Open(const char* path, int flags) = 0;
  virtual int Close(int fd) = 0;
  virtual int Ioctl(int fd, unsigned long request, void* argument) = 0;
  virtual void* Mmap(std::size_t length, int protection, int flags, int fd, off_t offset) = 0;
  virtual int Munmap(void* address, std::size_t length) = 0;
  virtual int Poll(pollfd* fds, nfds_t count, int timeout_ms) = 0;
};

// The kernel's V4L2 nodes.
V4l2Io& SystemV4l2Io();

// The seam in use: a test's (below); else the simulator's while it takes part
// (platform/simulator_library.h; no devices when it was asked for and cannot
// be loaded); else the kernel's.
V4l2Io& CurrentV4l2Io();

// Installs an implementation for the lifetime of this object (tests).
class ScopedV4l2Io {
 public:
  explicit ScopedV4l2Io(V4l2Io& io);
  ~ScopedV4l2Io();
  ScopedV4l2Io(const ScopedV4l2Io&) = delete;
  ScopedV4l2Io& operator=(const ScopedV4l2Io&) = delete;

 private:
  V4l2Io* previous_;
};

// The simulator library's entry point for video devices: extern "C"
// V4l2Io* OrvexSimulatedV4l2Io(), its simulated nodes, or null when the
// machine's are meant.
inline constexpr char kSimulatedV4l2IoSymbol[] = "OrvexSimulatedV4l2Io";

}  // namespace video_device
