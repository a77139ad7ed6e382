// Reads the frames (pages) of a file one after the other in one pass: one
// open stream and one walk over the file's directory, however many frames
// are read. Reading page after page with SetFrame and Load would open the
// file and walk its directory again for every page.
#pragma once

#include <memory>
#include <string>

#include "imagekit/codecs/codec.h"

class CxFrameReader {
 public:
  // Reads the stream, which must stay open while the reader is used, from
  // frame `first` on. The content tells the format; imagetype is the fallback
  // for content without a signature.
  CxFrameReader(CxFile& stream, DWORD imagetype, long first = 0);
  ~CxFrameReader();
  CxFrameReader(const CxFrameReader&) = delete;
  CxFrameReader& operator=(const CxFrameReader&) = delete;

  // Why the file cannot be read at all; empty when it can.
  const std::string& Error() const { return error_; }
  // The next frame into image (which keeps its memory limit, progress and
  // escape flag). kFailed leaves the reason in the image's error and goes on
  // with the following frame.
  FrameStep Next(CxImage& image);

 private:
  CxFile& stream_;
  DWORD format_ = CXIMAGE_FORMAT_UNKNOWN;
  long next_ = 0;
  long count_ = -1;  // frames of a format without a cursor, once known
  std::unique_ptr<FrameCursor> cursor_;
  std::string error_;
};
