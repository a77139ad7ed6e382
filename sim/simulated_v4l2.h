// Simulated video-class cameras behind the V4L2 seam: device nodes with their
// capabilities, formats, sizes and controls, streaming buffers that are real
// shared mappings, and frames that become ready when a test says so or, for
// the program, 30 times a second on the platform clock.
//
// ORVEX_SIMULATE_CAMERA=v4l2 attaches DefaultV4l2Cameras() to the process-wide
// instance, which the video-device libraries reach through the simulator's
// entry point OrvexSimulatedV4l2Io (plugin_entry.cpp); tests make their own
// instance and install it with video_device::ScopedV4l2Io, or reach the
// process-wide one.
//
// Fault knobs: a failing open, ioctl or mmap (any errno, e.g. EBUSY at each
// step), an S_FMT answer of another pixel format or row length, a device that
// never delivers, a corrupt frame, a frame whose byte count is 0 or runs past
// its buffer, a refused control, and pulling a camera out while it streams
// (its USB entry leaves the simulated bus too). A ledger counts the open
// descriptors and the mappings the host holds.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim/v4l2_camera.h"
#include "video_device/v4l2_io.h"

namespace sim {

class SimulatedV4l2 final : public video_device::V4l2Io {
 public:
  enum class Pacing {
    kByTest,    // a frame is ready for each DeliverFrames
    kRealTime,  // one frame every 33 ms of the platform clock while streaming
  };

  // The process-wide instance: DefaultV4l2Cameras() paced in real time when
  // ORVEX_SIMULATE_CAMERA=v4l2, else no cameras.
  static SimulatedV4l2& Instance();

  explicit SimulatedV4l2(std::vector<V4l2CameraSpec> cameras = {}, Pacing pacing = Pacing::kByTest);
  ~SimulatedV4l2() override;

  // Replaces the cameras (closing nothing the host holds: its descriptors go
  // dead) and clears every knob.
  void Attach(std::vector<V4l2CameraSpec> cameras, Pacing pacing = Pacing::kByTest);

  // --- V4l2Io
  bool Available() override;
  std::vector<std::string> ListNodes() override;
  int Open(const char* path, int flags) override;
  int Close(int fd) override;
  int Ioctl(int fd, unsigned long request, void* argument) override;
  void* Mmap(std::size_t length, int protection, int flags, int fd, off_t offset) override;
  int Munmap(void* address, std::size_t length) override;
  int Poll(pollfd* fds, nfds_t count, int timeout_ms) override;

  // --- frames
  // Makes `count` more frames ready on every streaming node (kByTest).
  void DeliverFrames(int count = 1);
  // Frames the host has dequeued so far, on all nodes.
  int DequeuedFrames() const;
  // Waits (real time, up to timeout_ms) until the host has dequeued `count`.
  bool WaitForDequeued(int count, int timeout_ms);

  // --- fault knobs (all cleared by Attach)
  // The whole video-device layer is missing (Available() answers false).
  void SetUnavailable(bool unavailable);
  // After `skip` calls that succeed, the next `count` calls fail with `error`.
  void FailOpen(int error, int count = 1, int skip = 0);
  // The same for the calls of one ioctl `request`.
  void FailIoctl(unsigned long request, int error, int count = 1, int skip = 0);
  void FailMmap(int error, int count = 1, int skip = 0);
  // S_FMT answers with this pixel format / row length (0: as normal).
  void AnswerFormat(std::uint32_t pixel_format, std::uint32_t bytes_per_line = 0);
  void SetNeverDelivers(bool never);
  // The next frame is corrupt (Motion-JPEG: broken data; others: short).
  void CorruptNextFrame();
  // The next frame claims 0 bytes, or one byte more than its buffer holds.
  void NextFrameBytesUsedZero();
  void NextFrameBytesUsedPastBuffer();
  // S_CTRL of control `id` fails with `error`.
  void RefuseControl(std::uint32_t id, int error);
  // Pulls camera `node` out: its nodes leave the list, its descriptors go
  // dead (ENODEV; poll reports an error), and its USB entry leaves the bus.
  void Unplug(int node);

  // --- observation
  bool HasCameras() const;
  int OpenDescriptors() const;
  int Mappings() const;
  // Ioctls, polls and mappings the host tried on descriptors of a camera that
  // is gone (closing them is not counted: that is how the host lets go).
  int CallsOnDeadDescriptors() const;
  // The value of control `id` on camera `node`.
  std::int32_t ControlValue(int node, std::uint32_t id) const;
  // The current format of camera `node`: pixel format and size.
  std::uint32_t CurrentPixelFormat(int node) const;
  V4l2Size CurrentSize(int node) const;
  bool Streaming(int node) const;

 private:
  struct Node;
  struct Buffer;
  struct Failure {
    unsigned long request;
    int error;
    int remaining;
    int skip;
  };

  Node* NodeOfLocked(int fd, int& error);
  Node* FindNodeLocked(int node) const;
  bool TakeFailureLocked(std::deque<Failure>& failures, unsigned long request, int& error);
  int IoctlLocked(Node& node, int fd, unsigned long request, void* argument);
  int FormatIoctl(Node& node, unsigned long request, void* argument);
  int BufferIoctl(Node& node, int fd, unsigned long request, void* argument);
  int ControlIoctl(Node& node, unsigned long request, void* argument);
  int Dequeue(Node& node, void* argument);
  bool FrameReadyLocked(const Node& node) const;
  short PollEventsLocked(int fd);
  void FreeBuffersLocked(Node& node);
  void FillFrameLocked(Node& node, Buffer& buffer, void* argument);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  Pacing pacing_ = Pacing::kByTest;
  std::vector<std::unique_ptr<Node>> nodes_;
  std::map<int, Node*> fds_;  // open descriptors; null once the node is gone
  int next_fd_ = 1000;
  std::map<void*, std::size_t> mappings_;
  std::deque<Failure> open_failures_;
  std::deque<Failure> ioctl_failures_;
  std::deque<Failure> mmap_failures_;
  std::uint32_t answer_format_ = 0;
  std::uint32_t answer_bytes_per_line_ = 0;
  bool unavailable_ = false;
  bool never_delivers_ = false;
  bool corrupt_next_ = false;
  int bytes_used_fault_ = 0;  // 0 none, 1 zero, 2 past the buffer
  std::map<std::uint32_t, int> refused_controls_;
  int dequeued_ = 0;
  int dead_calls_ = 0;
};

}  // namespace sim
