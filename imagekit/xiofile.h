// A stream over a C FILE. It closes the FILE only when it opened it itself.
#pragma once

#include <cstdio>

#include "imagekit/xfile.h"

class CxIOFile : public CxFile {
 public:
  explicit CxIOFile(std::FILE* fp = nullptr) : fp_(fp) {}
  ~CxIOFile() override;
  CxIOFile(const CxIOFile&) = delete;
  CxIOFile& operator=(const CxIOFile&) = delete;

  bool Open(const char* filename, const char* mode);
  std::FILE* GetFile() const { return fp_; }

  bool Close() override;
  size_t Read(void* buffer, size_t size, size_t count) override;
  size_t Write(const void* buffer, size_t size, size_t count) override;
  bool Seek(std::int64_t offset, int origin) override;
  std::int64_t Tell() override;
  std::int64_t Size() override;
  bool Flush() override;
  bool Eof() override;
  long Error() override;
  long GetC() override;

 private:
  std::FILE* fp_ = nullptr;
  bool owns_ = false;
};
