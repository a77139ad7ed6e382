#include "media/avi_headers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "media/av_error.h"

extern "C" {
#include <libavutil/rational.h>
}

namespace media {
namespace {

constexpr double kMicrosPerSecond = 1000000.0;
constexpr off_t kChunkHeaderBytes = 8;
constexpr off_t kListHeaderBytes = 12;  // "LIST", size, list type
// The headers sit in lists at most two deep: hdrl, and strl inside it.
constexpr int kDeepestList = 2;
// Offsets inside the headers' data.
constexpr off_t kMicrosPerFrameAt = 0;  // avih
constexpr off_t kTotalFramesAt = 16;    // avih
constexpr off_t kScaleAt = 20;          // strh; the rate follows
constexpr off_t kLengthAt = 32;         // strh

std::uint32_t LittleEndian32(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::string SystemError() {
  return AvError(AVERROR(errno));
}

// One chunk's header: its id, data size and (for lists) list type.
struct Chunk {
  char id[4] = {};
  std::uint32_t size = 0;
  char type[4] = {};
  bool Is(const char (&text)[5]) const { return std::memcmp(id, text, 4) == 0; }
  bool Of(const char (&text)[5]) const { return std::memcmp(type, text, 4) == 0; }
  // The bytes from this chunk's start to the next one's (data padded to even).
  off_t Span() const { return kChunkHeaderBytes + size + (size & 1); }
};

// An AVI file opened to change its headers in place: where the main header,
// the first video stream's header and the frames' list are.
class AviFileHeaders {
 public:
  // False, with `error`, when the file cannot be opened or is no AVI file
  // with those headers.
  bool Open(const std::string& path, std::string& error) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0) {
      error = SystemError();
      return false;
    }
    size_ = info.st_size;
    Chunk riff;
    if (!Read(0, riff) || !riff.Is("RIFF") || !riff.Of("AVI ")) {
      error = "not an AVI file";
      return false;
    }
    Walk(kListHeaderBytes, size_, 0);
    if (main_ < 0 || video_ < 0) {
      error = "the file has no video stream header";
      return false;
    }
    return true;
  }
  ~AviFileHeaders() {
    if (fd_ >= 0)
      ::close(fd_);
  }

  bool SetRate(AviFrameRate rate) {
    const auto micros = static_cast<std::uint32_t>(
        std::llround(kMicrosPerSecond * rate.scale / static_cast<double>(rate.rate)));
    return Write32(video_ + kScaleAt, rate.scale) && Write32(video_ + kScaleAt + 4, rate.rate) &&
           Write32(main_ + kMicrosPerFrameAt, micros);
  }

  // The frames' chunks that are whole on the disk: their count, and where
  // the last one ends. Nothing when the file has no frames' list.
  struct WholeFrames {
    std::uint32_t count = 0;
    off_t end = 0;        // of the last frame's chunk
    off_t index_end = 0;  // of a whole index after the frames (0: none)
  };
  std::optional<WholeFrames> CountWholeFrames() const {
    if (movi_ < 0)
      return std::nullopt;
    WholeFrames frames{0, movi_ + kListHeaderBytes};
    Chunk chunk;
    while (Read(frames.end, chunk) && frames.end + chunk.Span() <= size_) {
      // The index follows the frames. A second part of a file past 1 GB is
      // more than the first part's headers can describe: left alone.
      if (chunk.Is("idx1")) {
        frames.index_end = frames.end + chunk.Span();
        break;
      }
      if (chunk.Is("RIFF"))
        return std::nullopt;
      // "00dc" and "00db": the video stream's frames, compressed or not.
      if (std::memcmp(chunk.id + 2, "dc", 2) == 0 || std::memcmp(chunk.id + 2, "db", 2) == 0)
        ++frames.count;
      frames.end += chunk.Span();
    }
    return frames;
  }

  // Cuts the file after `frames` (and their index, when it is whole) and
  // makes the sizes and frame counts of the headers say so.
  bool KeepFrames(const WholeFrames& frames) {
    const off_t end = frames.index_end != 0 ? frames.index_end : frames.end;
    return ::ftruncate(fd_, end) == 0 &&
           Write32(4, static_cast<std::uint32_t>(end - kChunkHeaderBytes)) &&
           Write32(movi_ + 4, static_cast<std::uint32_t>(frames.end - movi_ - kChunkHeaderBytes)) &&
           Write32(main_ + kTotalFramesAt, frames.count) &&
           Write32(video_ + kLengthAt, frames.count);
  }

  // Closes; false when the close reported an error.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  bool Read(off_t at, Chunk& chunk) const {
    unsigned char head[kListHeaderBytes] = {};
    if (::pread(fd_, head, sizeof head, at) < kChunkHeaderBytes)
      return false;
    std::memcpy(chunk.id, head, 4);
    chunk.size = LittleEndian32(head + 4);
    std::memcpy(chunk.type, head + 8, 4);
    return true;
  }

  bool Write32(off_t at, std::uint32_t value) {
    unsigned char bytes[4];
    for (int i = 0; i < 4; ++i)
      bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    return ::pwrite(fd_, bytes, sizeof bytes, at) == static_cast<ssize_t>(sizeof bytes);
  }

  // Looks through the chunks in [begin, end) and the header lists inside.
  void Walk(off_t begin, off_t end, int depth) {
    Chunk chunk;
    for (off_t at = begin; at + kChunkHeaderBytes <= end && Read(at, chunk); at += chunk.Span()) {
      const off_t data = at + kChunkHeaderBytes;
      if (chunk.Is("LIST") && chunk.Of("movi")) {
        // The frames follow the headers: nothing more to look for.
        movi_ = at;
        return;
      }
      if (chunk.Is("LIST") && depth < kDeepestList && (chunk.Of("hdrl") || chunk.Of("strl")))
        Walk(data + 4, std::min<off_t>(data + chunk.size, end), depth + 1);
      else if (chunk.Is("avih") && main_ < 0)
        main_ = data;
      else if (chunk.Is("strh") && video_ < 0 && chunk.Of("vids"))
        video_ = data;
    }
  }

  int fd_ = -1;
  off_t size_ = 0;
  off_t main_ = -1;   // avih's data
  off_t video_ = -1;  // the first "vids" strh's data
  off_t movi_ = -1;   // the LIST movi chunk
};

}  // namespace

std::optional<AviFrameRate> RateOfFrames(std::int64_t frames, std::uint64_t first_us,
                                         std::uint64_t last_us) {
  if (frames < 2 || last_us <= first_us)
    return std::nullopt;
  int rate = 0;
  int scale = 0;
  av_reduce(&rate, &scale, (frames - 1) * static_cast<std::int64_t>(kMicrosPerSecond),
            static_cast<std::int64_t>(last_us - first_us), INT32_MAX);
  if (rate <= 0 || scale <= 0)
    return std::nullopt;
  return AviFrameRate{static_cast<std::uint32_t>(rate), static_cast<std::uint32_t>(scale)};
}

bool SetAviFrameRate(const std::string& path, AviFrameRate rate, std::string& error) {
  if (rate.rate == 0 || rate.scale == 0) {
    error = "no frame rate";
    return false;
  }
  AviFileHeaders file;
  if (!file.Open(path, error))
    return false;
  if (!file.SetRate(rate) || !file.Close()) {
    error = SystemError();
    return false;
  }
  return true;
}

int KeepWrittenFrames(const std::string& path, std::optional<AviFrameRate> rate) {
  AviFileHeaders file;
  std::string ignored;
  if (!file.Open(path, ignored))
    return 0;
  const std::optional<AviFileHeaders::WholeFrames> frames = file.CountWholeFrames();
  if (!frames || !file.KeepFrames(*frames))
    return 0;
  if (rate && rate->rate != 0 && rate->scale != 0)
    file.SetRate(*rate);
  return file.Close() ? static_cast<int>(frames->count) : 0;
}

}  // namespace media
