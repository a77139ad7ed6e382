// The byte stream the codecs read from and write to. Two kinds exist: a memory
// stream (CxMemFile) and a C file stream (CxIOFile). Reads past the end return
// short counts, never undefined bytes, so decoders can check what they got.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/wintypes.h"

class CxFile {
 public:
  virtual ~CxFile() = default;

  virtual bool Close() = 0;
  // Returns the number of whole items read or written.
  virtual size_t Read(void* buffer, size_t size, size_t count) = 0;
  virtual size_t Write(const void* buffer, size_t size, size_t count) = 0;
  // origin: SEEK_SET, SEEK_CUR or SEEK_END. A negative resulting position fails.
  virtual bool Seek(std::int64_t offset, int origin) = 0;
  virtual std::int64_t Tell() = 0;
  virtual std::int64_t Size() = 0;
  virtual bool Flush() = 0;
  virtual bool Eof() = 0;
  virtual long Error() = 0;
  virtual bool PutC(unsigned char c) { return Write(&c, 1, 1) == 1; }
  // The next byte, or EOF.
  virtual long GetC() {
    unsigned char c = 0;
    return Read(&c, 1, 1) == 1 ? c : EOF;
  }

  // Exactly n bytes or false.
  bool ReadExact(void* buffer, size_t n) { return n == 0 || Read(buffer, 1, n) == n; }
  bool WriteExact(const void* buffer, size_t n) { return n == 0 || Write(buffer, 1, n) == n; }
  // Bytes left from the current position to the end (0 when unknown or past it).
  std::int64_t Remaining() {
    const std::int64_t size = Size();
    const std::int64_t pos = Tell();
    return size > pos && pos >= 0 ? size - pos : 0;
  }
  // Little-endian helpers used by the Windows-born formats.
  bool ReadWord(WORD& value);
  bool ReadDword(DWORD& value);
  bool WriteWord(WORD value);
  bool WriteDword(DWORD value);
};
