// A stream over bytes in memory. Without a buffer it owns a growing buffer
// (open it with Open()); with a caller's buffer it reads and writes inside that
// buffer and never grows it.
#pragma once

#include <span>
#include <vector>

#include "imagekit/xfile.h"

class CxMemFile : public CxFile {
 public:
  CxMemFile() = default;
  CxMemFile(BYTE* buffer, DWORD size);
  // Read-only view of constant bytes.
  explicit CxMemFile(std::span<const BYTE> bytes);

  // Starts an empty growing buffer (no-op for a caller's buffer).
  bool Open();
  // The bytes written or wrapped.
  BYTE* GetBuffer() { return data(); }
  std::span<const BYTE> Bytes() const;
  // Takes the owned bytes out (empty for a caller's buffer).
  std::vector<BYTE> Detach();

  bool Close() override;
  size_t Read(void* buffer, size_t size, size_t count) override;
  size_t Write(const void* buffer, size_t size, size_t count) override;
  bool Seek(std::int64_t offset, int origin) override;
  std::int64_t Tell() override { return position_; }
  std::int64_t Size() override { return static_cast<std::int64_t>(size_); }
  bool Flush() override { return true; }
  bool Eof() override { return position_ >= size_; }
  long Error() override { return 0; }

 private:
  BYTE* data();
  std::vector<BYTE> owned_;
  BYTE* external_ = nullptr;
  bool read_only_ = false;
  size_t size_ = 0;
  size_t capacity_limit_ = 0;  // for a caller's buffer
  size_t position_ = 0;
};
