// The interface every file format implements: one reader and one writer per
// format, each in its own files under imagekit/codecs/, joined to the kit by one
// line of the codec table (imagekit/codec_registry.cpp).
//
// Readers treat their input as hostile: every size is checked against the data
// and against the image's memory limit before anything is allocated, and a
// failure is a false result with the image's error text set, never a crash.
#pragma once

#include <memory>
#include <span>

#include "imagekit/xfile.h"
#include "imagekit/ximage.h"

class ImageReader {
 public:
  virtual ~ImageReader() = default;
  // Decodes frame image.GetFrame() from the stream (positioned at the start of
  // the file) into image; sets the frame count (image.SetNumFrames) and, where
  // the format has them, DPI, transparency, comment and frame data. On failure
  // returns false with image.SetLastError(...).
  virtual bool Read(CxFile& in, CxImage& image) = 0;
};

class ImageWriter {
 public:
  virtual ~ImageWriter() = default;
  // Encodes one picture; on failure false with image.SetLastError(...).
  virtual bool Write(CxFile& out, CxImage& image) = 0;
  // Several frames/pages/sizes in one file; formats with one picture per file
  // keep this default, which refuses.
  virtual bool WriteFrames(CxFile& out, std::span<CxImage* const> images, std::string& error) {
    (void)out;
    (void)images;
    error = "Encode: this format holds one picture";
    return false;
  }
};

// Error texts shared by the codecs.
namespace cximage_error {
inline constexpr const char* kUnknownFormat = "Decode: Unknown or wrong format";
inline constexpr const char* kTruncated = "Decode: file is truncated or corrupt";
inline constexpr const char* kTooLarge = "Decode: image is too large";
inline constexpr const char* kNoImage = "Encode: no image";
inline constexpr const char* kWriteFailed = "Encode: write failed";
}  // namespace cximage_error
