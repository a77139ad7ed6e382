// The byte streams of the image kit.
#include <algorithm>
#include <cstring>
#include <limits>

#include "imagekit/xiofile.h"
#include "imagekit/xmemfile.h"

// Builds the value from single bytes, so the result does not depend on the host's byte order:
// bytes 34 12 (hex) give 0x1234. On a short read value is left untouched.
bool CxFile::ReadWord(WORD& value) {
  BYTE b[2];
  if (!ReadExact(b, 2)) {
    return false;
  }
  value = static_cast<WORD>(b[0] | (b[1] << 8));
  return true;
}

bool CxFile::ReadDword(DWORD& value) {
  BYTE b[4];
  if (!ReadExact(b, 4)) {
    return false;
  }
  // Each byte is widened to DWORD before the shift; as a plain int, a top byte of 0x80 or more
  // shifted by 24 would run into the sign bit.
  value = static_cast<DWORD>(b[0]) | (static_cast<DWORD>(b[1]) << 8) |
          (static_cast<DWORD>(b[2]) << 16) | (static_cast<DWORD>(b[3]) << 24);
  return true;
}

bool CxFile::WriteWord(WORD value) {
  const BYTE b[2] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8)};
  return WriteExact(b, 2);
}

bool CxFile::WriteDword(DWORD value) {
  const BYTE b[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
                     static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)};
  return WriteExact(b, 4);
}

// ----- CxMemFile -----

CxMemFile::CxMemFile(BYTE* buffer, DWORD size)
    : external_(buffer), size_(buffer ? size : 0), capacity_limit_(buffer ? size : 0) {}

// The const is cast away only so that both kinds of caller buffer share external_; read_only_
// makes Write return 0 before it touches the bytes.
CxMemFile::CxMemFile(std::span<const BYTE> bytes)
    : external_(const_cast<BYTE*>(bytes.data())),
      read_only_(true),
      size_(bytes.size()),
      capacity_limit_(bytes.size()) {}

// Only a stream that owns its bytes is emptied. Over a caller's buffer this changes nothing, and
// the position stays where it was.
bool CxMemFile::Open() {
  if (external_ == nullptr) {
    owned_.clear();
    size_ = 0;
    position_ = 0;
  }
  return true;
}

BYTE* CxMemFile::data() {
  return external_ != nullptr ? external_ : owned_.data();
}

// The view covers the size_ bytes in use, not the capacity. On an owned stream a later Write may
// reallocate, which leaves the span dangling.
std::span<const BYTE> CxMemFile::Bytes() const {
  const BYTE* base = external_ != nullptr ? external_ : owned_.data();
  return {base, size_};
}

// Moves the owned bytes out without copying and leaves an empty stream that can be written again.
// A caller's buffer is not the stream's to give away, so it yields an empty vector.
std::vector<BYTE> CxMemFile::Detach() {
  if (external_ != nullptr) {
    return {};
  }
  owned_.resize(size_);
  std::vector<BYTE> out = std::move(owned_);
  owned_.clear();
  size_ = 0;
  position_ = 0;
  return out;
}

bool CxMemFile::Close() {
  if (external_ == nullptr) {
    owned_.clear();
  }
  external_ = nullptr;
  size_ = 0;
  position_ = 0;
  return true;
}

size_t CxMemFile::Read(void* buffer, size_t size, size_t count) {
  // Seek may have put the position past the end of an owned stream; stopping here keeps size_ -
  // position_ below from wrapping round.
  if (size == 0 || count == 0 || position_ >= size_) {
    return 0;
  }
  // Whole items only: with 10 bytes left, size 4 and count 5 give 2 items, and the position
  // advances by 8, leaving 2 bytes unread.
  const size_t items = std::min(count, (size_ - position_) / size);
  std::memcpy(buffer, data() + position_, items * size);
  position_ += items * size;
  return items;
}

size_t CxMemFile::Write(const void* buffer, size_t size, size_t count) {
  if (size == 0 || count == 0 || read_only_) {
    return 0;
  }
  // Rejects a size * count that would wrap to a small number and pass the room checks below.
  if (count > std::numeric_limits<size_t>::max() / size) {
    return 0;
  }
  size_t bytes = size * count;
  if (external_ != nullptr) {
    // A caller's buffer never grows: write the whole items that fit.
    const size_t room = capacity_limit_ > position_ ? capacity_limit_ - position_ : 0;
    count = std::min(count, room / size);
    bytes = count * size;
    std::memcpy(external_ + position_, buffer, bytes);
  } else {
    // After a seek past the end, the resize also fills the gap with zeros. Capacity at least
    // doubles when it must grow, so many small writes stay cheap. If memory runs out, size and
    // position are as before.
    if (position_ + bytes > owned_.size()) {
      try {
        if (position_ + bytes > owned_.capacity()) {
          owned_.reserve(std::max(position_ + bytes, owned_.capacity() * 2));
        }
        owned_.resize(position_ + bytes);
      } catch (const std::bad_alloc&) {
        return 0;
      }
    }
    std::memcpy(owned_.data() + position_, buffer, bytes);
  }
  position_ += bytes;
  // Overwriting bytes in the middle must not shorten the stream, so the size only moves up.
  size_ = std::max(size_, position_);
  return count;
}

bool CxMemFile::Seek(std::int64_t offset, int origin) {
  std::int64_t base = 0;
  if (origin == SEEK_CUR) {
    base = static_cast<std::int64_t>(position_);
  } else if (origin == SEEK_END) {
    base = static_cast<std::int64_t>(size_);
  } else if (origin != SEEK_SET) {
    return false;
  }
  const std::int64_t target = base + offset;
  if (target < 0) {
    return false;
  }
  // A caller's buffer can be positioned up to and including its end, never beyond. An owned stream
  // may go further; it grows only when something is written there.
  if (external_ != nullptr && static_cast<std::uint64_t>(target) > capacity_limit_) {
    return false;
  }
  position_ = static_cast<size_t>(target);
  return true;
}

// ----- CxIOFile -----

CxIOFile::~CxIOFile() {
  Close();
}

bool CxIOFile::Open(const char* filename, const char* mode) {
  Close();
  fp_ = std::fopen(filename, mode);
  owns_ = fp_ != nullptr;
  return fp_ != nullptr;
}

bool CxIOFile::Close() {
  bool ok = true;
  // A FILE that is not owned is merely let go. For an owned one, fclose writes out buffered data,
  // so a false result can mean that earlier writes were lost.
  if (fp_ != nullptr && owns_) {
    ok = std::fclose(fp_) == 0;
  }
  fp_ = nullptr;
  owns_ = false;
  return ok;
}

size_t CxIOFile::Read(void* buffer, size_t size, size_t count) {
  return fp_ != nullptr ? std::fread(buffer, size, count, fp_) : 0;
}

size_t CxIOFile::Write(const void* buffer, size_t size, size_t count) {
  return fp_ != nullptr ? std::fwrite(buffer, size, count, fp_) : 0;
}

bool CxIOFile::Seek(std::int64_t offset, int origin) {
  return fp_ != nullptr && fseeko(fp_, static_cast<off_t>(offset), origin) == 0;
}

std::int64_t CxIOFile::Tell() {
  return fp_ != nullptr ? ftello(fp_) : -1;
}

// Measures by seeking to the end and back, so the position is kept. Gives -1 without a file or
// when the stream cannot seek, as with a pipe.
std::int64_t CxIOFile::Size() {
  if (fp_ == nullptr) {
    return -1;
  }
  const off_t pos = ftello(fp_);
  if (fseeko(fp_, 0, SEEK_END) != 0) {
    return -1;
  }
  const off_t size = ftello(fp_);
  fseeko(fp_, pos, SEEK_SET);
  return size;
}

bool CxIOFile::Flush() {
  return fp_ != nullptr && std::fflush(fp_) == 0;
}
// True only once a read has run into the end, not when the position merely stands there. No file
// counts as the end, so read loops stop.
bool CxIOFile::Eof() {
  return fp_ == nullptr || std::feof(fp_) != 0;
}
long CxIOFile::Error() {
  return fp_ == nullptr ? -1 : std::ferror(fp_);
}
long CxIOFile::GetC() {
  return fp_ != nullptr ? std::getc(fp_) : EOF;
}
