/*
 * Requests a device's capture buffers from the driver, then queries and maps each one in index
 * order. A buffer's place in mappings_ is therefore its driver index, which Buffer and QueueAll
 * rely on. The device is held by reference and must outlive this object, because the destructor
 * unmaps and gives back through it.
 */
#include "video_device/mapped_buffers.h"

namespace video_device {
namespace {

v4l2_buffer MmapBuffer(std::uint32_t index) {
  v4l2_buffer buffer{};
  buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  buffer.memory = V4L2_MEMORY_MMAP;
  buffer.index = index;
  return buffer;
}

bool RequestBuffers(V4l2Device& device, std::uint32_t& count) {
  v4l2_requestbuffers request{};
  request.count = count;
  request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  request.memory = V4L2_MEMORY_MMAP;
  if (device.Ioctl(VIDIOC_REQBUFS, &request) < 0)
    return false;
  // The driver may grant more or fewer than asked, so Allocate loops over this number. A request
  // for 0 frees the set.
  count = request.count;
  return true;
}

}  // namespace

std::unique_ptr<MappedBuffers> MappedBuffers::Allocate(V4l2Device& device, std::uint32_t count) {
  std::uint32_t granted = count;
  if (!RequestBuffers(device, granted))
    return nullptr;
  // From here the destructor gives the buffer set back, whatever fails.
  std::unique_ptr<MappedBuffers> buffers(new MappedBuffers(device));
  buffers->mappings_.reserve(granted);
  for (std::uint32_t index = 0; index < granted; ++index) {
    v4l2_buffer buffer = MmapBuffer(index);
    if (device.Ioctl(VIDIOC_QUERYBUF, &buffer) < 0 || buffer.length == 0)
      return nullptr;
    void* address = device.Map(buffer.length, static_cast<off_t>(buffer.m.offset));
    if (address == nullptr)
      return nullptr;
    buffers->mappings_.push_back({address, buffer.length});
  }
  if (buffers->mappings_.empty())
    return nullptr;
  return buffers;
}

MappedBuffers::~MappedBuffers() {
  // Unmapping comes first, since a driver may refuse to free buffers that are still mapped.
  for (const Mapping& mapping : mappings_)
    device_.Unmap(mapping.address, mapping.length);
  if (!device_.Lost()) {
    std::uint32_t none = 0;
    RequestBuffers(device_, none);
  }
}

std::span<const std::uint8_t> MappedBuffers::Buffer(std::uint32_t index) const {
  if (index >= mappings_.size())
    return {};
  const Mapping& mapping = mappings_[index];
  return {static_cast<const std::uint8_t*>(mapping.address), mapping.length};
}

bool MappedBuffers::QueueAll() {
  // A refusal stops the loop, and the buffers queued before it stay queued.
  for (std::uint32_t index = 0; index < mappings_.size(); ++index) {
    v4l2_buffer buffer = MmapBuffer(index);
    if (device_.Ioctl(VIDIOC_QBUF, &buffer) < 0)
      return false;
  }
  return true;
}

}  // namespace video_device
