/*
 * Answers the open, ioctl, mmap and poll calls of a V4L2 capture host from simulated nodes. The
 * host sets a format, requests, maps and queues buffers and starts the stream; then it polls and
 * dequeues, and a frame is encoded only at the moment it is dequeued. Each buffer is a memfd that
 * the device side and the host both map, so no pixels pass through the calls themselves.
 * Descriptors are numbers handed out here and mean nothing to the kernel. One mutex guards nodes,
 * descriptors and test knobs, and one condition variable wakes Poll and the waiting tests.
 */
#include "sim/simulated_v4l2.h"

#include <linux/videodev2.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <string_view>

#include "platform/clock.h"
#include "sim/simulated_bus.h"

namespace sim {
namespace {

constexpr std::string_view kNodePrefix = "/dev/video";
constexpr std::uint32_t kMaxBuffers = 8;
constexpr int kOffsetShift = 24;  // buffer i is mapped at offset i << 24
constexpr std::uint64_t kFramePeriodMs = 33;
constexpr std::size_t kMinCompressedBuffer = 64 * 1024;

// For the public calls, which report errors as libc does. The ioctl helpers return a negative
// errno instead, and Ioctl converts it here.
int Fail(int error) {
  errno = error;
  return -1;
}

// Every format except Motion-JPEG counts as packed, and TightRowBytes takes every packed format
// except YUYV for 3 bytes a pixel.
bool Packed(std::uint32_t pixel_format) {
  return pixel_format != V4L2_PIX_FMT_MJPEG;
}

std::uint32_t TightRowBytes(std::uint32_t pixel_format, int width) {
  const auto w = static_cast<std::uint32_t>(width);
  // YUYV stores two pixels in 4 bytes, so an odd width rounds up to a full pair: 640 gives 1280
  // bytes and 641 gives 1284.
  return pixel_format == V4L2_PIX_FMT_YUYV ? (w + 1) / 2 * 4 : w * 3;
}

void CopyName(std::uint8_t* to, std::size_t size, const std::string& name) {
  // Zeroing first and copying at most size - 1 bytes keeps the field terminated; a 40-character
  // name in a 32-byte field keeps 31 characters. `size` must be at least 1.
  std::memset(to, 0, size);
  std::memcpy(to, name.data(), std::min(size - 1, name.size()));
}

}  // namespace

// Owns the device's side of one buffer. The host's own mapping of the memfd, made in Mmap, keeps
// the pages alive after this object is gone.
struct SimulatedV4l2::Buffer {
  int memfd = -1;
  std::uint8_t* device_view = nullptr;  // the device's side of the memory
  std::size_t length = 0;
  bool queued = false;

  ~Buffer() {
    // The view and the descriptor are tested separately because VIDIOC_REQBUFS can give up on a
    // buffer between creating the memfd and mapping it.
    if (device_view != nullptr)
      ::munmap(device_view, length);
    if (memfd >= 0)
      ::close(memfd);
  }
};

// One /dev/videoN with its negotiated format, buffers and stream state. Several descriptors may
// point to the same node and then share all of this.
struct SimulatedV4l2::Node {
  V4l2CameraSpec spec;
  bool plugged = true;
  std::uint32_t pixel_format = 0;
  V4l2Size size;
  std::uint32_t bytes_per_line = 0;
  std::uint32_t size_image = 0;
  std::vector<std::unique_ptr<Buffer>> buffers;
  // The descriptor whose VIDIOC_REQBUFS made the buffers, or -1. BufferIoctl turns other
  // descriptors away, and closing this one stops the stream.
  int buffers_owner = -1;
  std::deque<std::uint32_t> queue;  // queued buffers, oldest first
  bool streaming = false;
  int ready = 0;  // frames a test made ready and the host has not taken
  std::uint64_t stream_start_ms = 0;
  // The last 33 ms slot used up since the stream started, counting slots a slow host skipped;
  // FrameReadyLocked derives the next due time from it.
  std::uint64_t paced_taken = 0;
  std::uint32_t frame_number = 0;
  std::map<std::uint32_t, std::int32_t> controls;

  const V4l2FormatOffer* Offer(std::uint32_t format) const {
    for (const V4l2FormatOffer& offer : spec.formats) {
      if (offer.pixel_format == format)
        return &offer;
    }
    return nullptr;
  }
  const V4l2ControlSpec* Control(std::uint32_t id) const {
    for (const V4l2ControlSpec& control : spec.controls) {
      if (control.id == id)
        return &control;
    }
    return nullptr;
  }
  // Derives stride and buffer size. YUYV at 640x480 without padding gives 1280 bytes a row and
  // 614400 in all. Motion-JPEG has no stride and gets two bytes a pixel, but at least 64 KiB:
  // 160x120 would come to 38400 and is raised to 65536.
  void SetFormat(std::uint32_t format, V4l2Size new_size) {
    pixel_format = format;
    size = new_size;
    if (Packed(format)) {
      bytes_per_line = TightRowBytes(format, size.width) + spec.line_padding;
      size_image = bytes_per_line * static_cast<std::uint32_t>(size.height);
    } else {
      bytes_per_line = 0;
      size_image = static_cast<std::uint32_t>(
          std::max<std::size_t>(kMinCompressedBuffer, std::size_t(size.width) * size.height * 2));
    }
  }
};

SimulatedV4l2& SimulatedV4l2::Instance() {
  // Never destroyed: a host that never closed its device still closes it
  // while the process exits.
  static SimulatedV4l2& instance = *new SimulatedV4l2(ModelFromEnvironment() == CameraModel::kV4l2
                                                          ? DefaultV4l2Cameras()
                                                          : std::vector<V4l2CameraSpec>{},
                                                      Pacing::kRealTime);
  return instance;
}

SimulatedV4l2::SimulatedV4l2(std::vector<V4l2CameraSpec> cameras, Pacing pacing) {
  Attach(std::move(cameras), pacing);
}

SimulatedV4l2::~SimulatedV4l2() {
  // The host's mappings stay valid after this: they hold the pages themselves.
  for (const auto& [address, length] : mappings_)
    ::munmap(address, length);
}

void SimulatedV4l2::Attach(std::vector<V4l2CameraSpec> cameras, Pacing pacing) {
  std::lock_guard lock(mutex_);
  // Descriptors stay open with a null node, so the host's later calls on them get ENODEV and are
  // counted. Left alone, they would point at the nodes destroyed below.
  for (auto& [fd, node] : fds_)
    node = nullptr;
  nodes_.clear();
  for (V4l2CameraSpec& spec : cameras) {
    auto node = std::make_unique<Node>();
    node->spec = std::move(spec);
    // A camera that offers no format keeps pixel format 0, and VIDIOC_S_FMT refuses it later.
    if (!node->spec.formats.empty() && !node->spec.formats.front().sizes.empty())
      node->SetFormat(node->spec.formats.front().pixel_format,
                      node->spec.formats.front().sizes.front());
    for (const V4l2ControlSpec& control : node->spec.controls)
      node->controls[control.id] = control.default_value;
    nodes_.push_back(std::move(node));
  }
  // From here on knobs and counters go back to their start values. mappings_ and next_fd_ are left
  // alone: the host may still unmap old buffers, and an old descriptor number must not come to
  // mean a new camera.
  pacing_ = pacing;
  open_failures_.clear();
  ioctl_failures_.clear();
  mmap_failures_.clear();
  answer_format_ = 0;
  answer_bytes_per_line_ = 0;
  unavailable_ = false;
  never_delivers_ = false;
  corrupt_next_ = false;
  bytes_used_fault_ = 0;
  refused_controls_.clear();
  dequeued_ = 0;
  dead_calls_ = 0;
  changed_.notify_all();
}

SimulatedV4l2::Node* SimulatedV4l2::FindNodeLocked(int number) const {
  for (const auto& node : nodes_) {
    if (node->spec.node == number)
      return node.get();
  }
  return nullptr;
}

// Tells a descriptor that is not open (EBADF) from one whose camera has been unplugged or replaced
// (ENODEV). Only the second kind raises dead_calls_, which shows a test that the host goes on
// using a lost device.
SimulatedV4l2::Node* SimulatedV4l2::NodeOfLocked(int fd, int& error) {
  const auto found = fds_.find(fd);
  if (found == fds_.end()) {
    error = EBADF;
    return nullptr;
  }
  if (found->second == nullptr || !found->second->plugged) {
    ++dead_calls_;
    error = ENODEV;
    return nullptr;
  }
  return found->second;
}

bool SimulatedV4l2::TakeFailureLocked(std::deque<Failure>& failures, unsigned long request,
                                      int& error) {
  // Only the first entry for the request is consulted, so later ones wait their turn. With skip 1
  // and remaining 2, the first call passes, the second and third fail, the entry is erased and the
  // fourth passes. A negative count does not reach zero and fails until Attach clears it.
  for (auto it = failures.begin(); it != failures.end(); ++it) {
    if (it->request != request)
      continue;
    if (it->skip > 0) {
      --it->skip;
      return false;
    }
    error = it->error;
    if (--it->remaining == 0)
      failures.erase(it);
    return true;
  }
  return false;
}

// --- V4l2Io

bool SimulatedV4l2::Available() {
  std::lock_guard lock(mutex_);
  return !unavailable_;
}

std::vector<std::string> SimulatedV4l2::ListNodes() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> paths;
  for (const auto& node : nodes_) {
    if (node->plugged)
      paths.push_back(std::string(kNodePrefix) + std::to_string(node->spec.node));
  }
  return paths;
}

int SimulatedV4l2::Open(const char* path, int) {
  std::lock_guard lock(mutex_);
  int error = 0;
  // Open has no request number, so it looks for 0, the value FailOpen stores; Mmap and FailMmap do
  // the same.
  if (TakeFailureLocked(open_failures_, 0, error))
    return Fail(error);
  std::string_view name = path != nullptr ? path : "";
  if (!name.starts_with(kNodePrefix))
    return Fail(ENOENT);
  name.remove_prefix(kNodePrefix.size());
  int number = -1;
  // The rest of the path must be a number to its last character: "/dev/video2" gives 2, while
  // "/dev/video" and "/dev/video2x" end in ENOENT.
  const auto [end, parsed] = std::from_chars(name.data(), name.data() + name.size(), number);
  Node* node =
      parsed == std::errc() && end == name.data() + name.size() ? FindNodeLocked(number) : nullptr;
  if (node == nullptr || !node->plugged)
    return Fail(ENOENT);
  const int fd = next_fd_++;
  fds_[fd] = node;
  return fd;
}

int SimulatedV4l2::Close(int fd) {
  std::lock_guard lock(mutex_);
  const auto found = fds_.find(fd);
  if (found == fds_.end())
    return Fail(EBADF);
  Node* node = found->second;
  fds_.erase(found);
  // Closing any other descriptor of the node leaves the stream running. The node is null if Attach
  // replaced the cameras, and then there is nothing more to release.
  if (node != nullptr && node->buffers_owner == fd) {
    node->streaming = false;
    FreeBuffersLocked(*node);
  }
  changed_.notify_all();
  return 0;
}

int SimulatedV4l2::Ioctl(int fd, unsigned long request, void* argument) {
  std::lock_guard lock(mutex_);
  int error = 0;
  Node* node = NodeOfLocked(fd, error);
  if (node == nullptr)
    return Fail(error);
  // Checked after the descriptor, so a call on a dead descriptor does not use up an injected
  // failure.
  if (TakeFailureLocked(ioctl_failures_, request, error))
    return Fail(error);
  const int result = IoctlLocked(*node, fd, request, argument);
  return result < 0 ? Fail(-result) : 0;
}

void* SimulatedV4l2::Mmap(std::size_t length, int protection, int, int fd, off_t offset) {
  std::lock_guard lock(mutex_);
  int error = 0;
  Node* node = NodeOfLocked(fd, error);
  // Either half fills `error`. A bad descriptor short-circuits the test and leaves the queued
  // failures untouched.
  if (node == nullptr || TakeFailureLocked(mmap_failures_, 0, error)) {
    errno = error;
    return MAP_FAILED;
  }
  // The offset only names a buffer: 2 << 24 = 33554432 is buffer 2. Any low bits set, a negative
  // offset or a length beyond the buffer is refused.
  const auto index = static_cast<std::size_t>(offset >> kOffsetShift);
  if (offset < 0 || (offset & ((off_t{1} << kOffsetShift) - 1)) != 0 ||
      index >= node->buffers.size() || length == 0 || length > node->buffers[index]->length) {
    errno = EINVAL;
    return MAP_FAILED;
  }
  // This is a real mapping of the memfd from its start, shared with the device's view, so frames
  // written there appear in the host's memory without a copy.
  void* address = ::mmap(nullptr, length, protection, MAP_SHARED, node->buffers[index]->memfd, 0);
  if (address != MAP_FAILED)
    mappings_[address] = length;
  return address;
}

int SimulatedV4l2::Munmap(void* address, std::size_t length) {
  std::lock_guard lock(mutex_);
  const auto found = mappings_.find(address);
  // The length must be the one mapped, so partial unmapping is refused. No descriptor is involved,
  // which lets the host unmap after closing the node or losing the camera.
  if (found == mappings_.end() || found->second != length)
    return Fail(EINVAL);
  mappings_.erase(found);
  return ::munmap(address, length);
}

short SimulatedV4l2::PollEventsLocked(int fd) {
  const auto found = fds_.find(fd);
  if (found == fds_.end())
    return POLLNVAL;
  const Node* node = found->second;
  if (node == nullptr || !node->plugged) {
    ++dead_calls_;
    return POLLERR | POLLHUP;
  }
  // A node that is not streaming reports an error instead of silence, so a thread waiting in Poll
  // returns when another one stops the stream.
  if (!node->streaming)
    return POLLERR;
  return FrameReadyLocked(*node) ? POLLIN | POLLRDNORM : 0;
}

int SimulatedV4l2::Poll(pollfd* fds, nfds_t count, int timeout_ms) {
  std::unique_lock lock(mutex_);
  // The time-out runs on real time even though paced frames come due on the platform clock, so a
  // manual clock that stands still cannot hang a limited wait.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
  for (;;) {
    int ready = 0;
    for (nfds_t i = 0; i < count; ++i) {
      const short events = PollEventsLocked(fds[i].fd);
      // Error bits are reported whether or not the host asked for them, as poll() does; the
      // readable bits only on request.
      fds[i].revents = static_cast<short>(events & (fds[i].events | POLLERR | POLLHUP | POLLNVAL));
      if (fds[i].revents != 0)
        ++ready;
    }
    if (ready > 0 || timeout_ms == 0)
      return ready;
    // Paced frames come due on the platform clock: look again in a frame's time.
    auto wake = timeout_ms < 0 ? std::chrono::steady_clock::time_point::max() : deadline;
    // Time passing on the platform clock notifies nobody, hence a look every 33 / 3 = 11 ms. Under
    // kByTest, DeliverFrames does the waking.
    if (pacing_ == Pacing::kRealTime)
      wake = std::min(
          wake, std::chrono::steady_clock::now() + std::chrono::milliseconds(kFramePeriodMs / 3));
    // The wait may have ended only because the 11 ms look came round, so the deadline is compared
    // separately. The mutex is released while waiting, which lets the other calls in.
    if (changed_.wait_until(lock, wake) == std::cv_status::timeout && timeout_ms >= 0 &&
        std::chrono::steady_clock::now() >= deadline) {
      timeout_ms = 0;  // one last look, then time out
    }
  }
}

// --- ioctls

int SimulatedV4l2::IoctlLocked(Node& node, int fd, unsigned long request, void* argument) {
  // This and the helpers it calls return 0 or a negative errno and leave errno itself to Ioctl.
  switch (request) {
    case VIDIOC_QUERYCAP: {
      if (node.spec.query_cap_fails)
        return -EIO;
      auto& capability = *static_cast<v4l2_capability*>(argument);
      std::memset(&capability, 0, sizeof capability);
      CopyName(capability.driver, sizeof capability.driver, "orvex-sim");
      CopyName(capability.card, sizeof capability.card, node.spec.card);
      CopyName(capability.bus_info, sizeof capability.bus_info,
               "usb-sim-" + std::to_string(node.spec.node));
      capability.version = 0x060100;
      capability.device_caps = node.spec.device_caps;
      // V4L2_CAP_DEVICE_CAPS tells the host that device_caps is filled in and describes this node.
      capability.capabilities = node.spec.device_caps | V4L2_CAP_DEVICE_CAPS;
      return 0;
    }
    case VIDIOC_ENUM_FMT:
    case VIDIOC_G_FMT:
    case VIDIOC_S_FMT:
    case VIDIOC_ENUM_FRAMESIZES:
      return FormatIoctl(node, request, argument);
    case VIDIOC_REQBUFS:
    case VIDIOC_QUERYBUF:
    case VIDIOC_QBUF:
    case VIDIOC_DQBUF:
    case VIDIOC_STREAMON:
    case VIDIOC_STREAMOFF:
      return BufferIoctl(node, fd, request, argument);
    case VIDIOC_QUERYCTRL:
    case VIDIOC_QUERYMENU:
    case VIDIOC_G_CTRL:
    case VIDIOC_S_CTRL:
      return ControlIoctl(node, request, argument);
    default:
      return -ENOTTY;
  }
}

int SimulatedV4l2::FormatIoctl(Node& node, unsigned long request, void* argument) {
  // Nodes without the capture capability, such as a metadata node, take no part in format calls.
  if ((node.spec.device_caps & V4L2_CAP_VIDEO_CAPTURE) == 0)
    return -EINVAL;
  switch (request) {
    case VIDIOC_ENUM_FMT: {
      auto& description = *static_cast<v4l2_fmtdesc*>(argument);
      // Hosts count the index up from 0 until a call fails, so EINVAL past the last format is what
      // ends their loop.
      if (description.type != V4L2_BUF_TYPE_VIDEO_CAPTURE ||
          description.index >= node.spec.formats.size())
        return -EINVAL;
      const std::uint32_t format = node.spec.formats[description.index].pixel_format;
      description.pixelformat = format;
      description.flags = Packed(format) ? 0 : V4L2_FMT_FLAG_COMPRESSED;
      CopyName(description.description, sizeof description.description,
               Packed(format) ? "Uncompressed" : "Motion-JPEG");
      return 0;
    }
    case VIDIOC_ENUM_FRAMESIZES: {
      auto& size = *static_cast<v4l2_frmsizeenum*>(argument);
      const V4l2FormatOffer* offer = node.Offer(size.pixel_format);
      if (offer == nullptr || size.index >= offer->sizes.size())
        return -EINVAL;
      size.type = V4L2_FRMSIZE_TYPE_DISCRETE;
      size.discrete.width = static_cast<std::uint32_t>(offer->sizes[size.index].width);
      size.discrete.height = static_cast<std::uint32_t>(offer->sizes[size.index].height);
      return 0;
    }
    case VIDIOC_S_FMT: {
      auto& format = *static_cast<v4l2_format*>(argument);
      if (format.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || node.spec.formats.empty())
        return -EINVAL;
      // Existing buffers were sized for the old format, so the host must release them with a
      // VIDIOC_REQBUFS of 0 first.
      if (!node.buffers.empty())
        return -EBUSY;
      // Like a driver: an unknown format becomes the first offered, a size not
      // listed becomes the format's first size.
      const V4l2FormatOffer* offer = node.Offer(format.fmt.pix.pixelformat);
      if (offer == nullptr)
        offer = &node.spec.formats.front();
      const V4l2Size wanted{static_cast<int>(format.fmt.pix.width),
                            static_cast<int>(format.fmt.pix.height)};
      const bool listed = std::ranges::find(offer->sizes, wanted) != offer->sizes.end();
      node.SetFormat(offer->pixel_format, listed ? wanted : offer->sizes.front());
      // The overrides stay in the node, so frames are later encoded with them too; size_image
      // keeps the value SetFormat derived.
      if (answer_format_ != 0)
        node.pixel_format = answer_format_;
      if (answer_bytes_per_line_ != 0)
        node.bytes_per_line = answer_bytes_per_line_;
      // The host has to learn what was really set, so the call ends in the VIDIOC_G_FMT answer,
      // which overwrites the request.
      [[fallthrough]];
    }
    case VIDIOC_G_FMT: {
      auto& format = *static_cast<v4l2_format*>(argument);
      if (format.type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
        return -EINVAL;
      std::memset(&format.fmt, 0, sizeof format.fmt);
      v4l2_pix_format& pix = format.fmt.pix;
      pix.width = static_cast<std::uint32_t>(node.size.width);
      pix.height = static_cast<std::uint32_t>(node.size.height);
      pix.pixelformat = node.pixel_format;
      pix.field = V4L2_FIELD_NONE;
      pix.bytesperline = node.bytes_per_line;
      pix.sizeimage = node.size_image;
      pix.colorspace = V4L2_COLORSPACE_SRGB;
      return 0;
    }
    default:
      return -ENOTTY;
  }
}

// The host's mappings stay listed and usable until it unmaps them. The streaming flag is not
// touched: Close clears it beforehand and VIDIOC_REQBUFS refuses a running stream.
void SimulatedV4l2::FreeBuffersLocked(Node& node) {
  node.buffers.clear();
  node.queue.clear();
  node.buffers_owner = -1;
  node.ready = 0;
}

int SimulatedV4l2::BufferIoctl(Node& node, int fd, unsigned long request, void* argument) {
  if ((node.spec.device_caps & V4L2_CAP_VIDEO_CAPTURE) == 0)
    return -EINVAL;
  // Another open of the node may look, but not stream.
  if (node.buffers_owner >= 0 && node.buffers_owner != fd)
    return -EBUSY;
  switch (request) {
    case VIDIOC_REQBUFS: {
      auto& request_buffers = *static_cast<v4l2_requestbuffers*>(argument);
      if (request_buffers.type != V4L2_BUF_TYPE_VIDEO_CAPTURE ||
          request_buffers.memory != V4L2_MEMORY_MMAP)
        return -EINVAL;
      if (node.streaming)
        return -EBUSY;
      FreeBuffersLocked(node);
      // The grant may be smaller than the request: 32 becomes 8. It is written back to `count`,
      // which the host must read.
      const std::uint32_t count = std::min(request_buffers.count, kMaxBuffers);
      for (std::uint32_t i = 0; i < count; ++i) {
        auto buffer = std::make_unique<Buffer>();
        buffer->length = node.size_image;
        buffer->memfd = ::memfd_create("orvex-sim-v4l2", MFD_CLOEXEC);
        // A new memfd is empty. It must be given its length before use, because touching mapped
        // pages past its end raises SIGBUS.
        if (buffer->memfd < 0 ||
            ::ftruncate(buffer->memfd, static_cast<off_t>(buffer->length)) != 0)
          return -ENOMEM;
        void* view =
            ::mmap(nullptr, buffer->length, PROT_READ | PROT_WRITE, MAP_SHARED, buffer->memfd, 0);
        if (view == MAP_FAILED)
          return -ENOMEM;
        buffer->device_view = static_cast<std::uint8_t*>(view);
        node.buffers.push_back(std::move(buffer));
      }
      // A count of 0 is a release: the old buffers are gone and the node has no owner, so another
      // descriptor may take it.
      node.buffers_owner = count > 0 ? fd : -1;
      request_buffers.count = count;
      return 0;
    }
    case VIDIOC_QUERYBUF:
    case VIDIOC_QBUF: {
      auto& buffer = *static_cast<v4l2_buffer*>(argument);
      if (buffer.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || buffer.index >= node.buffers.size())
        return -EINVAL;
      Buffer& held = *node.buffers[buffer.index];
      // Both requests report the buffer's state back; only VIDIOC_QBUF changes it first, so its
      // answer already carries the queued flag.
      if (request == VIDIOC_QBUF) {
        // A second queueing would put the index into the queue twice and hand out the same memory
        // for two frames.
        if (held.queued)
          return -EINVAL;
        held.queued = true;
        node.queue.push_back(buffer.index);
        // An empty queue holds back a frame that is due, so a waiting Poll must look again.
        changed_.notify_all();
      }
      buffer.length = static_cast<std::uint32_t>(held.length);
      buffer.memory = V4L2_MEMORY_MMAP;
      buffer.m.offset = buffer.index << kOffsetShift;
      buffer.flags = V4L2_BUF_FLAG_MAPPED | (held.queued ? V4L2_BUF_FLAG_QUEUED : 0);
      return 0;
    }
    case VIDIOC_DQBUF:
      return Dequeue(node, argument);
    case VIDIOC_STREAMON:
      if (node.buffers.empty())
        return -EINVAL;
      // Starting a running stream succeeds without effect; resetting the start time would shift
      // the pacing of its frames.
      if (!node.streaming) {
        node.streaming = true;
        node.ready = 0;
        node.stream_start_ms = platform::CurrentClock().NowMs();
        node.paced_taken = 0;
      }
      changed_.notify_all();
      return 0;
    case VIDIOC_STREAMOFF:
      node.streaming = false;
      node.ready = 0;
      // The queue and the per-buffer flags must be cleared together, or VIDIOC_QBUF would refuse
      // buffers that are no longer queued. The buffers stay allocated, and the host queues them
      // again before the next stream can deliver.
      node.queue.clear();
      for (auto& buffer : node.buffers)
        buffer->queued = false;
      changed_.notify_all();
      return 0;
    default:
      return -ENOTTY;
  }
}

bool SimulatedV4l2::FrameReadyLocked(const Node& node) const {
  if (!node.plugged || !node.streaming || node.queue.empty() || never_delivers_)
    return false;
  if (pacing_ == Pacing::kByTest)
    return node.ready > 0;
  // A stream started at 1000 has its first frame due at 1033 and, once that is taken, the second
  // at 1066.
  const std::uint64_t due = node.stream_start_ms + (node.paced_taken + 1) * kFramePeriodMs;
  return platform::CurrentClock().NowMs() >= due;
}

int SimulatedV4l2::Dequeue(Node& node, void* argument) {
  if (!node.streaming)
    return -EINVAL;
  // Dequeueing does not block, whatever flags the node was opened with; waiting is the job of
  // Poll.
  if (!FrameReadyLocked(node))
    return -EAGAIN;
  const std::uint32_t index = node.queue.front();
  node.queue.pop_front();
  Buffer& buffer = *node.buffers[index];
  buffer.queued = false;
  if (pacing_ == Pacing::kByTest) {
    --node.ready;
  } else {
    // A slow host skips frames rather than falling behind.
    const std::uint64_t now = platform::CurrentClock().NowMs();
    // Start 1000, one slot used, now 1170: 170 / 33 = 5, so slots 2 to 4 are skipped and the next
    // frame is due at 1198. The max moves at least one slot on, so a slot is not served twice.
    node.paced_taken =
        std::max(node.paced_taken + 1, (now - node.stream_start_ms) / kFramePeriodMs);
  }
  // Must come before the index is written, because it zeroes the host's structure.
  FillFrameLocked(node, buffer, argument);
  auto& out = *static_cast<v4l2_buffer*>(argument);
  out.index = index;
  ++dequeued_;
  changed_.notify_all();
  return 0;
}

void SimulatedV4l2::FillFrameLocked(Node& node, Buffer& buffer, void* argument) {
  // Goes on counting across stream restarts and skipped slots, so the sequence below starts at 0
  // and shows no gap for frames the host was too slow to take.
  ++node.frame_number;
  std::vector<std::uint8_t> bytes =
      EncodeFrame(node.pixel_format, node.frame_number, node.size, node.bytes_per_line,
                  node.spec.mjpeg_without_tables);
  if (corrupt_next_) {
    corrupt_next_ = false;
    // Motion-JPEG loses its second half; other formats arrive short.
    bytes.resize(bytes.size() / 2);
  }
  // A frame longer than the buffer is cut. After a shorter one the rest of the memory keeps its
  // old content, so bytesused marks where the frame ends.
  const std::size_t copied = std::min(bytes.size(), buffer.length);
  std::memcpy(buffer.device_view, bytes.data(), copied);
  auto& out = *static_cast<v4l2_buffer*>(argument);
  // Saved across the memset because the host expects its own buffer type back.
  const std::uint32_t type = out.type;
  std::memset(&out, 0, sizeof out);
  out.type = type;
  out.memory = V4L2_MEMORY_MMAP;
  out.length = static_cast<std::uint32_t>(buffer.length);
  out.bytesused = static_cast<std::uint32_t>(copied);
  if (bytes_used_fault_ == 1)
    out.bytesused = 0;
  else if (bytes_used_fault_ == 2)
    out.bytesused = out.length + 1;
  // Both faults strike one frame; the copied data is intact and only the reported size was wrong.
  bytes_used_fault_ = 0;
  out.flags = V4L2_BUF_FLAG_MAPPED | V4L2_BUF_FLAG_DONE;
  out.field = V4L2_FIELD_NONE;
  out.sequence = node.frame_number - 1;
  const std::uint64_t now = platform::CurrentClock().NowMs();
  // 12345 ms becomes 12 s and 345000 us.
  out.timestamp.tv_sec = static_cast<time_t>(now / 1000);
  out.timestamp.tv_usec = static_cast<suseconds_t>((now % 1000) * 1000);
}

int SimulatedV4l2::ControlIoctl(Node& node, unsigned long request, void* argument) {
  switch (request) {
    case VIDIOC_QUERYCTRL: {
      auto& query = *static_cast<v4l2_queryctrl*>(argument);
      const V4l2ControlSpec* found = nullptr;
      // With this flag the host passes the last id it saw and gets the smallest larger one,
      // whatever the order in the spec. For ids 5, 3, 9, asking after 3 gives 5, and asking after
      // 9 finds nothing, so EINVAL ends the walk.
      if ((query.id & V4L2_CTRL_FLAG_NEXT_CTRL) != 0) {
        const std::uint32_t after =
            query.id & ~(V4L2_CTRL_FLAG_NEXT_CTRL | V4L2_CTRL_FLAG_NEXT_COMPOUND);
        for (const V4l2ControlSpec& control : node.spec.controls) {
          if (control.id > after && (found == nullptr || control.id < found->id))
            found = &control;
        }
      } else {
        found = node.Control(query.id);
      }
      if (found == nullptr)
        return -EINVAL;
      std::memset(&query, 0, sizeof query);
      query.id = found->id;
      query.type = found->type;
      CopyName(query.name, sizeof query.name, found->name);
      query.minimum = found->minimum;
      query.maximum = found->maximum;
      query.step = found->step;
      query.default_value = found->default_value;
      return 0;
    }
    case VIDIOC_QUERYMENU: {
      auto& item = *static_cast<v4l2_querymenu*>(argument);
      const V4l2ControlSpec* control = node.Control(item.id);
      // Widened to signed 64 bits so that a large unsigned index cannot turn negative in the
      // comparisons. Menu entries start at the minimum: with minimum 1, index 1 is menu[0] and
      // index 0 is refused.
      const auto index = static_cast<std::int64_t>(item.index);
      if (control == nullptr || control->type != V4L2_CTRL_TYPE_MENU || index < control->minimum ||
          index > control->maximum ||
          static_cast<std::size_t>(index - control->minimum) >= control->menu.size())
        return -EINVAL;
      CopyName(item.name, sizeof item.name,
               control->menu[static_cast<std::size_t>(index - control->minimum)]);
      return 0;
    }
    case VIDIOC_G_CTRL:
    case VIDIOC_S_CTRL: {
      auto& value = *static_cast<v4l2_control*>(argument);
      const V4l2ControlSpec* control = node.Control(value.id);
      if (control == nullptr)
        return -EINVAL;
      if (request == VIDIOC_G_CTRL) {
        value.value = node.controls[value.id];
        return 0;
      }
      // Applies to setting only, so a refused control can still be read. It comes before the range
      // check, so the chosen error wins for an out-of-range value too.
      if (const auto refused = refused_controls_.find(value.id); refused != refused_controls_.end())
        return -refused->second;
      // Values out of range are rejected, not clamped, and the step is not checked.
      if (value.value < control->minimum || value.value > control->maximum)
        return -ERANGE;
      node.controls[value.id] = value.value;
      return 0;
    }
    default:
      return -ENOTTY;
  }
}

// --- frames and knobs

void SimulatedV4l2::DeliverFrames(int count) {
  std::lock_guard lock(mutex_);
  for (auto& node : nodes_) {
    // A node that is not streaming gets nothing, so a test has to wait for the stream to start.
    // The count matters only under Pacing::kByTest.
    if (node->streaming)
      node->ready += count;
  }
  changed_.notify_all();
}

int SimulatedV4l2::DequeuedFrames() const {
  std::lock_guard lock(mutex_);
  return dequeued_;
}

bool SimulatedV4l2::WaitForDequeued(int count, int timeout_ms) {
  std::unique_lock lock(mutex_);
  // Counts frames of all nodes since the last Attach, and waits in real time.
  return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                           [&] { return dequeued_ >= count; });
}

void SimulatedV4l2::FailOpen(int error, int count, int skip) {
  std::lock_guard lock(mutex_);
  open_failures_.push_back({0, error, count, skip});
}

void SimulatedV4l2::FailIoctl(unsigned long request, int error, int count, int skip) {
  std::lock_guard lock(mutex_);
  ioctl_failures_.push_back({request, error, count, skip});
}

void SimulatedV4l2::FailMmap(int error, int count, int skip) {
  std::lock_guard lock(mutex_);
  mmap_failures_.push_back({0, error, count, skip});
}

void SimulatedV4l2::AnswerFormat(std::uint32_t pixel_format, std::uint32_t bytes_per_line) {
  std::lock_guard lock(mutex_);
  // Takes effect at the next VIDIOC_S_FMT and lasts until Attach; a zero leaves that value as
  // negotiated.
  answer_format_ = pixel_format;
  answer_bytes_per_line_ = bytes_per_line;
}

void SimulatedV4l2::SetUnavailable(bool unavailable) {
  std::lock_guard lock(mutex_);
  unavailable_ = unavailable;
}

void SimulatedV4l2::SetNeverDelivers(bool never) {
  std::lock_guard lock(mutex_);
  // The stream still starts and takes buffers; only FrameReadyLocked stays false, so the host
  // meets time-outs in Poll and EAGAIN on dequeue.
  never_delivers_ = never;
}

void SimulatedV4l2::CorruptNextFrame() {
  std::lock_guard lock(mutex_);
  corrupt_next_ = true;
}

void SimulatedV4l2::NextFrameBytesUsedZero() {
  std::lock_guard lock(mutex_);
  bytes_used_fault_ = 1;
}

void SimulatedV4l2::NextFrameBytesUsedPastBuffer() {
  std::lock_guard lock(mutex_);
  bytes_used_fault_ = 2;
}

void SimulatedV4l2::RefuseControl(std::uint32_t id, int error) {
  std::lock_guard lock(mutex_);
  refused_controls_[id] = error;
}

void SimulatedV4l2::Unplug(int number) {
  std::uint16_t vendor = 0;
  std::uint16_t product = 0;
  {
    // The block releases this mutex before the bus is called, so the two locks are not held
    // together.
    std::lock_guard lock(mutex_);
    const Node* target = FindNodeLocked(number);
    if (target == nullptr)
      return;
    const std::string card = target->spec.card;
    vendor = target->spec.usb_vendor;
    product = target->spec.usb_product;
    // Every node of the camera goes: its metadata node shares its card name.
    for (auto& node : nodes_) {
      if (node->spec.card == card)
        node->plugged = false;
    }
    changed_.notify_all();
  }
  // Without USB ids the camera has no counterpart on the simulated bus.
  if (vendor == 0 && product == 0)
    return;
  SimulatedBus& bus = SimulatedBus::Instance();
  for (const drivers::UsbDeviceInfo& device : bus.ListDevices()) {
    // The bus may be simulating a different camera, which must stay plugged in. ListDevices
    // returned a copy, so unplugging inside the loop is fine.
    if (device.vendor_id == vendor && device.product_id == product)
      bus.Unplug();
  }
}

bool SimulatedV4l2::HasCameras() const {
  std::lock_guard lock(mutex_);
  return !nodes_.empty();
}

int SimulatedV4l2::OpenDescriptors() const {
  std::lock_guard lock(mutex_);
  // Descriptors of unplugged or replaced cameras count until the host closes them.
  return static_cast<int>(fds_.size());
}

int SimulatedV4l2::CallsOnDeadDescriptors() const {
  std::lock_guard lock(mutex_);
  return dead_calls_;
}

int SimulatedV4l2::Mappings() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(mappings_.size());
}

std::int32_t SimulatedV4l2::ControlValue(int number, std::uint32_t id) const {
  std::lock_guard lock(mutex_);
  const Node* node = FindNodeLocked(number);
  if (node == nullptr)
    return 0;
  const auto found = node->controls.find(id);
  // 0 also stands for an unknown node or control, so a test cannot tell these from a control set
  // to 0.
  return found == node->controls.end() ? 0 : found->second;
}

std::uint32_t SimulatedV4l2::CurrentPixelFormat(int number) const {
  std::lock_guard lock(mutex_);
  const Node* node = FindNodeLocked(number);
  return node != nullptr ? node->pixel_format : 0;
}

V4l2Size SimulatedV4l2::CurrentSize(int number) const {
  std::lock_guard lock(mutex_);
  const Node* node = FindNodeLocked(number);
  return node != nullptr ? node->size : V4l2Size{};
}

bool SimulatedV4l2::Streaming(int number) const {
  std::lock_guard lock(mutex_);
  const Node* node = FindNodeLocked(number);
  return node != nullptr && node->streaming;
}

}  // namespace sim
