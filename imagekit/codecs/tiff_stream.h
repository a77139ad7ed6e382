// libtiff over a CxFile, with errors collected per handle instead of printed.
#pragma once

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>

#include "imagekit/xfile.h"

namespace tiff_stream {

// Element size 1 makes the returned item count a byte count, which is what libtiff compares with
// its request. Testing the sign first keeps a negative size from becoming a huge size_t.
inline tmsize_t Read(thandle_t h, void* buffer, tmsize_t size) {
  return size <= 0 ? 0
                   : static_cast<tmsize_t>(
                         static_cast<CxFile*>(h)->Read(buffer, 1, static_cast<size_t>(size)));
}
inline tmsize_t Write(thandle_t h, void* buffer, tmsize_t size) {
  return size <= 0 ? 0
                   : static_cast<tmsize_t>(
                         static_cast<CxFile*>(h)->Write(buffer, 1, static_cast<size_t>(size)));
}
inline toff_t Seek(thandle_t h, toff_t offset, int whence) {
  auto* file = static_cast<CxFile*>(h);
  // toff_t is unsigned while CxFile seeks with a signed offset, so anything above INT64_MAX would
  // arrive as a negative position.
  if (offset > static_cast<toff_t>(INT64_MAX)) {
    return static_cast<toff_t>(-1);
  }
  if (!file->Seek(static_cast<std::int64_t>(offset), whence)) {
    return static_cast<toff_t>(-1);
  }
  // libtiff wants the new absolute position back, not a success flag.
  return static_cast<toff_t>(file->Tell());
}
// The CxFile belongs to the caller and stays open after TIFFClose; AppendTiffPage still reads its
// memory file then.
inline int Close(thandle_t) {
  return 0;
}
inline toff_t Size(thandle_t h) {
  const std::int64_t size = static_cast<CxFile*>(h)->Size();
  return size < 0 ? 0 : static_cast<toff_t>(size);
}
// Zero means the file is not mapped, so libtiff goes through Read and Seek instead.
inline int Map(thandle_t, void**, toff_t*) {
  return 0;
}
inline void Unmap(thandle_t, void*, toff_t) {}

inline int OnError(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
  auto* text = static_cast<std::string*>(user);
  // The first message is kept, since later ones are often just its consequences.
  if (text->empty()) {
    char buffer[512];
    std::vsnprintf(buffer, sizeof(buffer), fmt, ap);
    *text = std::string("TIFF: ") + (module != nullptr ? module : "") + ": " + buffer;
  }
  // A non-zero result stops libtiff from also calling its global handler.
  return 1;
}
inline int OnWarning(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}

struct Closer {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using Handle = std::unique_ptr<TIFF, Closer>;

// Opens the stream; errors go into *errors; no single allocation beyond
// max_alloc bytes.
inline Handle Open(CxFile& file, const char* mode, std::string* errors, tmsize_t max_alloc) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, max_alloc);
  // The TIFF keeps this pointer, so the string must outlive the handle.
  TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, errors);
  TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, nullptr);
  TIFF* tif =
      TIFFClientOpenExt("image", mode, &file, Read, Write, Seek, Close, Size, Map, Unmap, options);
  TIFFOpenOptionsFree(options);
  return Handle(tif);
}

}  // namespace tiff_stream
