/*
 * Wraps one descriptor and remembers when its device has gone. Ioctl sets the lost flag on ENODEV,
 * and the owner can set it through MarkLost; from then on Ioctl, Poll and Map answer through
 * Refuse. The V4l2Io must outlive the object, whose destructor closes through it.
 */
#include "video_device/v4l2_device.h"

#include <fcntl.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstring>

namespace video_device {

std::unique_ptr<V4l2Device> V4l2Device::Open(V4l2Io& io, const std::string& path) {
  const int fd = io.Open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return nullptr;
  return std::unique_ptr<V4l2Device>(new V4l2Device(io, fd, path));
}

V4l2Device::~V4l2Device() {
  io_.Close(fd_);
}

int V4l2Device::Refuse() {
  errno = ENODEV;
  return -1;
}

int V4l2Device::Ioctl(unsigned long request, void* argument) {
  if (Lost())
    return Refuse();
  int result;
  do {
    result = io_.Ioctl(fd_, request, argument);
  } while (result < 0 && errno == EINTR);
  // Other errors, such as EAGAIN from the non-blocking descriptor, leave the device usable.
  if (result < 0 && errno == ENODEV)
    MarkLost();
  return result;
}

int V4l2Device::Poll(short events, int timeout_ms, short& revents) {
  revents = 0;
  if (Lost())
    return Refuse();
  pollfd entry{fd_, events, 0};
  // Not repeated after a signal, unlike Ioctl: the caller gets -1 with EINTR.
  const int result = io_.Poll(&entry, 1, timeout_ms);
  revents = entry.revents;
  return result;
}

void* V4l2Device::Map(std::size_t length, off_t offset) {
  if (Lost()) {
    Refuse();
    return nullptr;
  }
  void* address = io_.Mmap(length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, offset);
  return address == MAP_FAILED ? nullptr : address;
}

void V4l2Device::Unmap(void* address, std::size_t length) {
  // Also after the device has gone: the mapping is memory of this process.
  io_.Munmap(address, length);
}

bool V4l2Device::QueryCapabilities(v4l2_capability& capability) {
  std::memset(&capability, 0, sizeof capability);
  return Ioctl(VIDIOC_QUERYCAP, &capability) == 0;
}

bool IsCaptureNode(const v4l2_capability& capability) {
  constexpr std::uint32_t kNeeded = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
  // One device can have several nodes, and `capabilities` covers them all. A webcam's metadata
  // node may show video capture there, while its device_caps does not.
  const std::uint32_t node = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) != 0
                                 ? capability.device_caps
                                 : capability.capabilities;
  return (node & kNeeded) == kNeeded;
}

}  // namespace video_device
