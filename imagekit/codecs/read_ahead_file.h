// A stream that reads another in large blocks, for readers that walk a file
// front to back in pieces of a few bytes to a few kilobytes and skip from
// chunk to chunk: a skip within the block costs nothing, and the file
// underneath sees a few hundred reads where it would see tens of thousands.
// Only for reading. When it goes, the stream underneath is left where this
// one stands.
#pragma once

#include <cstdint>
#include <vector>

#include "imagekit/xfile.h"

class ReadAheadFile : public CxFile {
 public:
  static constexpr size_t kDefaultBlock = size_t{256} << 10;

  explicit ReadAheadFile(CxFile& base, size_t block = kDefaultBlock);
  ~ReadAheadFile() override;
  ReadAheadFile(const ReadAheadFile&) = delete;
  ReadAheadFile& operator=(const ReadAheadFile&) = delete;

  bool Close() override { return true; }
  size_t Read(void* buffer, size_t size, size_t count) override;
  size_t Write(const void*, size_t, size_t) override { return 0; }
  bool Seek(std::int64_t offset, int origin) override;
  std::int64_t Tell() override { return position_; }
  std::int64_t Size() override { return size_; }
  bool Flush() override { return true; }
  bool Eof() override { return position_ >= size_; }
  long Error() override { return base_.Error(); }

 private:
  // Bytes from the underneath at position_, straight into out.
  size_t ReadBase(BYTE* out, size_t bytes);

  CxFile& base_;
  std::vector<BYTE> block_;
  std::int64_t block_start_;
  size_t block_bytes_ = 0;  // how much of block_ holds the file
  std::int64_t position_;   // this stream's
  std::int64_t base_at_;    // the stream underneath's
  std::int64_t size_;
};
