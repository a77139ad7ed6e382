// Where the bytes of an AVI file being written go: FFmpeg's muxer writes
// through an I/O context over a file of our own, so that a write the disk
// refuses (full, gone, read-only) ends with the system's reason, the close
// is checked too, and tests can stand in a disk that fails on cue.
//
// Not thread-safe: the writer that owns it serialises the calls.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct AVIOContext;

namespace media {

// Writes bytes to a file descriptor as write(2) does: the bytes written, or
// -1 with errno set.
using DiskWrite = std::function<ssize_t(int fd, const void* data, std::size_t bytes)>;

class AviOutput {
 public:
  // Creates (or empties) the file. Null, with `error` the system's reason,
  // when it cannot be made. An empty `write` writes to the disk.
  static std::unique_ptr<AviOutput> Create(const std::string& path, DiskWrite write,
                                           std::string& error);
  // Closes the file when Close was not called, and frees the context.
  ~AviOutput();
  AviOutput(const AviOutput&) = delete;
  AviOutput& operator=(const AviOutput&) = delete;

  // The context the muxer writes through (seekable).
  AVIOContext* Context() const { return context_; }

  // Writes what the context still holds and closes the file. False, with
  // `error` the system's reason, when any write since Create or the close
  // itself failed.
  bool Close(std::string& error);

 private:
  friend struct AviOutputCallbacks;
  AviOutput(int fd, DiskWrite write);
  // The context's calls: FFmpeg's results (bytes, an offset, or an error).
  int Write(const std::uint8_t* data, int bytes);
  std::int64_t SeekTo(std::int64_t offset, int whence);

  int fd_ = -1;
  DiskWrite write_;
  AVIOContext* context_ = nullptr;
  int first_errno_ = 0;  // of the first write that failed
};

}  // namespace media
