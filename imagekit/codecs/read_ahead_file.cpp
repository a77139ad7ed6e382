/*
 * Serves small reads from a block held in memory and passes large ones straight to the stream
 * underneath. Seek only moves this stream's own position; the stream underneath is moved by
 * ReadBase, when data is really needed, or by the destructor. The two positions are tracked apart
 * so that consecutive reads need no seek.
 */
#include "imagekit/codecs/read_ahead_file.h"

#include <algorithm>
#include <cstring>
#include <limits>

ReadAheadFile::ReadAheadFile(CxFile& base, size_t block)
    : base_(base),
      block_(std::max<size_t>(block, 1)),
      block_start_(base.Tell()),
      position_(block_start_),
      base_at_(block_start_),
      size_(base.Size()) {}

ReadAheadFile::~ReadAheadFile() {
  if (base_at_ != position_) {
    base_.Seek(position_, SEEK_SET);
  }
}

size_t ReadAheadFile::ReadBase(BYTE* out, size_t bytes) {
  if (base_at_ != position_ && !base_.Seek(position_, SEEK_SET)) {
    // The place underneath is now unknown; -1 matches no valid position, so the next read seeks
    // again.
    base_at_ = -1;
    return 0;
  }
  const size_t got = base_.Read(out, 1, bytes);
  base_at_ = position_ + static_cast<std::int64_t>(got);
  return got;
}

size_t ReadAheadFile::Read(void* buffer, size_t size, size_t count) {
  if (size == 0 || count == 0 || count > std::numeric_limits<size_t>::max() / size ||
      position_ < 0) {
    return 0;
  }
  auto* out = static_cast<BYTE*>(buffer);
  const size_t wanted = size * count;
  size_t done = 0;
  while (done < wanted) {
    const std::int64_t in_block = position_ - block_start_;
    // The position may lie before or beyond the block after a Seek; both cases fall through to a
    // new read.
    if (in_block >= 0 && static_cast<std::uint64_t>(in_block) < block_bytes_) {
      const size_t n = std::min(wanted - done, block_bytes_ - static_cast<size_t>(in_block));
      std::memcpy(out + done, block_.data() + in_block, n);
      done += n;
      position_ += static_cast<std::int64_t>(n);
      continue;
    }
    size_t got = 0;
    if (wanted - done >= block_.size()) {
      got = ReadBase(out + done, wanted - done);  // a large piece needs no copy
      done += got;
      position_ += static_cast<std::int64_t>(got);
    } else {
      block_start_ = position_;
      block_bytes_ = 0;
      got = ReadBase(block_.data(), block_.size());
      block_bytes_ = got;
    }
    if (got == 0) {
      break;
    }
  }
  // Only whole items count, though the position moves by every byte read: 10 bytes of 4-byte items
  // return 2.
  return done / size;
}

bool ReadAheadFile::Seek(std::int64_t offset, int origin) {
  std::int64_t target = offset;
  if (origin == SEEK_CUR) {
    target += position_;
  } else if (origin == SEEK_END) {
    target += size_;
  } else if (origin != SEEK_SET) {
    return false;
  }
  if (target < 0) {
    return false;
  }
  position_ = target;  // the stream underneath follows when it is next read
  return true;
}
