/*
 * Works out a stream's format and hands out its frames in order, through the codec's cursor if it
 * gives one, otherwise by a full decode per frame. The constructor picks the codec; an error it
 * leaves makes Next return kEnd at once. Running out of memory becomes an error text in both
 * places.
 */
#include "imagekit/frame_reader.h"

#include <new>

#include "imagekit/codec_registry.h"

CxFrameReader::CxFrameReader(CxFile& stream, DWORD imagetype, long first)
    : stream_(stream), next_(first < 0 ? 0 : first) {
  BYTE head[64];
  const size_t n = stream_.Read(head, 1, sizeof(head));
  const DWORD detected = CxImage::DetectFormat({head, n});
  format_ = detected != CXIMAGE_FORMAT_UNKNOWN ? detected : imagetype;
  const CodecEntry* codec = FindCodec(format_);
  // Detection has consumed up to 64 bytes, so the stream must be rewound before decoding.
  if (codec == nullptr || codec->make_reader == nullptr || !stream_.Seek(0, SEEK_SET)) {
    error_ = cximage_error::kUnknownFormat;
    return;
  }
  try {
    cursor_ = codec->make_reader()->OpenFrames(stream_, next_, error_);
  } catch (const std::bad_alloc&) {
    error_ = "Decode: out of memory";
  }
}

CxFrameReader::~CxFrameReader() = default;

FrameStep CxFrameReader::Next(CxImage& image) {
  if (!error_.empty()) {
    return FrameStep::kEnd;
  }
  try {
    if (cursor_) {
      const FrameStep step = cursor_->Next(image);
      if (step == FrameStep::kFrame) {
        image.SetType(format_);
      }
      return step;
    }
    // A format without a cursor: each frame decoded on its own.
    if (count_ >= 0 && next_ >= count_) {
      return FrameStep::kEnd;
    }
    image.SetFrame(next_++);
    if (!stream_.Seek(0, SEEK_SET) || !image.Decode(&stream_, format_)) {
      // Until a frame has decoded, count_ is unknown and a failure ends the walk. Later failures
      // give kFailed; next_ has already moved on, so the following call tries the next frame.
      return count_ < 0 ? FrameStep::kEnd : FrameStep::kFailed;
    }
    count_ = image.GetNumFrames();
    return FrameStep::kFrame;
  } catch (const std::bad_alloc&) {
    image.SetLastError("Decode: out of memory");
    return FrameStep::kFailed;
  }
}
