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
#include <string>

#include "imagekit/xfile.h"
#include "imagekit/ximage.h"

// What reading the next frame of a file gave.
enum class FrameStep {
  kFrame,   // the frame is in the image
  kFailed,  // this frame could not be read (the image's error says why); the
            // next one may still be
  kEnd,     // no further frame
};

// The frames of a file in order, from one open decoder: the file's directory
// is walked once, however many frames are read.
class FrameCursor {
 public:
  virtual ~FrameCursor() = default;
  // Decodes the next frame into image, as Read would with SetFrame.
  virtual FrameStep Next(CxImage& image) = 0;
};

class ImageReader {
 public:
  virtual ~ImageReader() = default;
  // Decodes frame image.GetFrame() from the stream (positioned at the start of
  // the file) into image; sets the frame count (image.SetNumFrames) and, where
  // the format has them, DPI, transparency, comment and frame data. On failure
  // returns false with image.SetLastError(...).
  virtual bool Read(CxFile& in, CxImage& image) = 0;
  // A cursor whose first Next gives frame `first` of the stream (positioned at
  // the start of the file), which must stay open while the cursor is used.
  // nullptr when the format has no cursor of its own (the kit then reads each
  // frame with Read), or with error set when the file cannot be read.
  virtual std::unique_ptr<FrameCursor> OpenFrames(CxFile& in, long first, std::string& error) {
    (void)in;
    (void)first;
    (void)error;
    return nullptr;
  }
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
inline constexpr const char* kEmpty = "the file is empty";
inline constexpr const char* kFolder = "it is a folder";
inline constexpr const char* kNoKnownFormat = "it is not a picture of a known format";
// A decoder that keeps the rows read from a cut file says so.
inline constexpr const char* kReadInPart =
    "the file is truncated: only the first part of the picture could be read";
}  // namespace cximage_error
