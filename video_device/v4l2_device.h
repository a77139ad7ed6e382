// One opened V4L2 node. Owns the file descriptor for its lifetime; every call
// goes through the V4l2Io seam. Once the device has gone (ENODEV from any call,
// or a stream that broke), the object answers every further call with ENODEV
// without touching the dead descriptor; only closing and unmapping still reach
// the system, so nothing leaks.
#pragma once

#include <linux/videodev2.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

#include "video_device/v4l2_io.h"

namespace video_device {

class V4l2Device {
 public:
  // Opens `path` for streaming (read-write, non-blocking). Null with errno set
  // when the node cannot be opened.
  static std::unique_ptr<V4l2Device> Open(V4l2Io& io, const std::string& path);
  ~V4l2Device();
  V4l2Device(const V4l2Device&) = delete;
  V4l2Device& operator=(const V4l2Device&) = delete;

  // The ioctl, repeated when a signal interrupts it. -1 with errno on failure.
  int Ioctl(unsigned long request, void* argument);
  // Waits up to timeout_ms for the events; the count of ready descriptors (0 on
  // time-out) with their events in `revents`, or -1.
  int Poll(short events, int timeout_ms, short& revents);
  // A shared read-write mapping of the buffer at `offset`; null on failure.
  void* Map(std::size_t length, off_t offset);
  void Unmap(void* address, std::size_t length);

  // The capabilities of this node as a video device (device_caps when the
  // driver reports them per node).
  bool QueryCapabilities(v4l2_capability& capability);

  bool Lost() const { return lost_.load(); }
  void MarkLost() { lost_ = true; }
  const std::string& Path() const { return path_; }

 private:
  V4l2Device(V4l2Io& io, int fd, std::string path) : io_(io), fd_(fd), path_(std::move(path)) {}
  int Refuse();

  V4l2Io& io_;
  const int fd_;
  const std::string path_;
  std::atomic<bool> lost_{false};
};

// Whether a node streams captured frames: judged by its device_caps when the
// driver fills them in, else by the capabilities of the whole device.
bool IsCaptureNode(const v4l2_capability& capability);

}  // namespace video_device
