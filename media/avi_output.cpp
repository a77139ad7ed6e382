#include "media/avi_output.h"

#include "media/av_error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/mem.h>
#include <libavutil/version.h>
}

namespace media {

// FFmpeg 7 passes the bytes to write as const; earlier versions do not.
#if LIBAVFORMAT_VERSION_MAJOR >= 61
using MuxerBytes = const std::uint8_t*;
#else
using MuxerBytes = std::uint8_t*;
#endif

struct AviOutputCallbacks {
  static int Write(void* opaque, MuxerBytes data, int bytes) {
    return static_cast<AviOutput*>(opaque)->Write(data, bytes);
  }
  static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
    return static_cast<AviOutput*>(opaque)->SeekTo(offset, whence);
  }
};

namespace {

// What the muxer's small fields (headers, chunk tags, the index) collect in
// before they are written.
constexpr int kBufferBytes = 1 << 16;

ssize_t WriteToDisk(int fd, const void* data, std::size_t bytes) {
  return ::write(fd, data, bytes);
}

}  // namespace

std::unique_ptr<AviOutput> AviOutput::Create(const std::string& path, DiskWrite write,
                                             std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = AvError(AVERROR(errno));
    return nullptr;
  }
  std::unique_ptr<AviOutput> output(
      new AviOutput(fd, write ? std::move(write) : DiskWrite(WriteToDisk)));
  auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
  if (buffer != nullptr) {
    output->context_ = avio_alloc_context(buffer, kBufferBytes, 1, output.get(), nullptr,
                                          &AviOutputCallbacks::Write, &AviOutputCallbacks::Seek);
  }
  if (output->context_ == nullptr) {
    av_free(buffer);
    error = "out of memory";
    return nullptr;
  }
  // A frame goes to the disk in one write from where the muxer holds it:
  // copying megabytes through the buffer and handing them over in 64 KB
  // pieces costs a recording of large uncompressed frames more than the
  // disk does. The muxer's small fields (chunk headers, the index) are still
  // collected in the buffer.
  output->context_->direct = 1;
  return output;
}

AviOutput::AviOutput(int fd, DiskWrite write) : fd_(fd), write_(std::move(write)) {}

AviOutput::~AviOutput() {
  if (context_ != nullptr) {
    // The context may have swapped its buffer: the one it holds is freed.
    av_freep(&context_->buffer);
    avio_context_free(&context_);
  }
  if (fd_ >= 0)
    ::close(fd_);
}

int AviOutput::Write(const std::uint8_t* data, int bytes) {
  // After a refused write nothing more goes out: what follows would land
  // after a gap.
  if (first_errno_ != 0)
    return AVERROR(first_errno_);
  int done = 0;
  while (done < bytes) {
    const ssize_t written = write_(fd_, data + done, static_cast<std::size_t>(bytes - done));
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0) {
      // A write that takes nothing is a full disk.
      first_errno_ = written < 0 ? errno : ENOSPC;
      return AVERROR(first_errno_);
    }
    done += static_cast<int>(written);
  }
  return bytes;
}

std::int64_t AviOutput::SeekTo(std::int64_t offset, int whence) {
  whence &= ~AVSEEK_FORCE;
  if (whence == AVSEEK_SIZE) {
    struct stat info {};
    return ::fstat(fd_, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : AVERROR(errno);
  }
  const off_t at = ::lseek(fd_, static_cast<off_t>(offset), whence);
  return at < 0 ? AVERROR(errno) : static_cast<std::int64_t>(at);
}

bool AviOutput::Close(std::string& error) {
  if (fd_ < 0)
    return true;
  avio_flush(context_);
  const int fd = fd_;
  fd_ = -1;
  // A delayed write error (a network disk, a quota) comes with the close.
  const bool closed = ::close(fd) == 0;
  const int close_errno = errno;
  if (first_errno_ != 0) {
    error = AvError(AVERROR(first_errno_));
    return false;
  }
  if (context_->error < 0) {
    error = AvError(context_->error);
    return false;
  }
  if (!closed) {
    error = AvError(AVERROR(close_errno));
    return false;
  }
  return true;
}

}  // namespace media
