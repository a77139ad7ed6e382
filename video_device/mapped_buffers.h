// The streaming buffers of a device, mapped into this process. Owns the
// mappings and the device's buffer set: both are released on destruction,
// also after the device has gone (then only the mappings, which are this
// process's memory).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "video_device/v4l2_device.h"

namespace video_device {

class MappedBuffers {
 public:
  // Asks for `count` buffers and maps each. Null, with everything undone, when
  // the request, a query or a mapping fails or the device grants none.
  static std::unique_ptr<MappedBuffers> Allocate(V4l2Device& device, std::uint32_t count);
  ~MappedBuffers();
  MappedBuffers(const MappedBuffers&) = delete;
  MappedBuffers& operator=(const MappedBuffers&) = delete;

  std::size_t Count() const { return mappings_.size(); }
  // The whole mapped buffer `index` (its length as the device gave it).
  std::span<const std::uint8_t> Buffer(std::uint32_t index) const;
  // Hands every buffer to the device for filling. False when one is refused.
  bool QueueAll();

 private:
  explicit MappedBuffers(V4l2Device& device) : device_(device) {}

  struct Mapping {
    void* address = nullptr;
    std::size_t length = 0;
  };
  V4l2Device& device_;
  std::vector<Mapping> mappings_;
};

}  // namespace video_device
