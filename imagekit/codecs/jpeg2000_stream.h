// OpenJPEG streams over bytes in memory, and its messages collected as text.
#pragma once

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace jpeg2000 {

// Gives OpenJPEG owning handles, an error collector and stream callbacks that work on memory. Each
// stream keeps a bare pointer to the Source or Sink it was made from, and the codec keeps one to
// the error string. These objects must therefore stay at the same address for as long as OpenJPEG
// may call back. The callbacks move the object's position, so its state shows how far OpenJPEG has
// read or written.
struct CodecDeleter {
  void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamDeleter {
  void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct ImageDeleter {
  void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};
using Codec = std::unique_ptr<opj_codec_t, CodecDeleter>;
using Stream = std::unique_ptr<opj_stream_t, StreamDeleter>;
using Image = std::unique_ptr<opj_image_t, ImageDeleter>;

// OpenJPEG's error messages: the first one says best what went wrong.
inline void CollectError(const char* message, void* user) {
  auto* text = static_cast<std::string*>(user);
  if (text->empty() && message != nullptr) {
    *text = message;
    // OpenJPEG ends its messages with a line break; without it the text can follow a prefix on one
    // line.
    while (!text->empty() && (text->back() == '\n' || text->back() == '\r')) {
      text->pop_back();
    }
  }
}
inline void Ignore(const char*, void*) {}

// Warnings and notes go to Ignore, so a non-empty string means that an error was reported.
inline void SetHandlers(opj_codec_t* codec, std::string* errors) {
  opj_set_error_handler(codec, CollectError, errors);
  opj_set_warning_handler(codec, Ignore, nullptr);
  opj_set_info_handler(codec, Ignore, nullptr);
}

// A read position over constant bytes.
struct Source {
  std::span<const BYTE> data;
  size_t pos = 0;
};

// OPJ_TRUE makes an input stream, with a 64 KB buffer of OpenJPEG's own. The result is empty if it
// can't be created.
inline Stream ReadStream(Source& source) {
  Stream stream(opj_stream_create(1 << 16, OPJ_TRUE));
  if (!stream) {
    return stream;
  }
  opj_stream_set_read_function(stream.get(), [](void* buffer, OPJ_SIZE_T n, void* user) {
    auto* s = static_cast<Source*>(user);
    // OpenJPEG takes -1, cast to its unsigned size, as the end of the stream; a short count is an
    // ordinary read.
    if (s->pos >= s->data.size()) {
      return static_cast<OPJ_SIZE_T>(-1);
    }
    const size_t count = std::min<size_t>(n, s->data.size() - s->pos);
    std::memcpy(buffer, s->data.data() + s->pos, count);
    s->pos += count;
    return static_cast<OPJ_SIZE_T>(count);
  });
  opj_stream_set_skip_function(stream.get(), [](OPJ_OFF_T n, void* user) -> OPJ_OFF_T {
    auto* s = static_cast<Source*>(user);
    const auto size = static_cast<OPJ_OFF_T>(s->data.size());
    // Stops at either end of the data and returns the distance really moved: with 100 bytes,
    // position 90 and n = 20, the target is 100 and the result 10.
    const OPJ_OFF_T target = std::clamp<OPJ_OFF_T>(static_cast<OPJ_OFF_T>(s->pos) + n, 0, size);
    const OPJ_OFF_T moved = target - static_cast<OPJ_OFF_T>(s->pos);
    s->pos = static_cast<size_t>(target);
    return moved;
  });
  opj_stream_set_seek_function(stream.get(), [](OPJ_OFF_T pos, void* user) -> OPJ_BOOL {
    auto* s = static_cast<Source*>(user);
    // A position equal to the size is accepted; the next read then reports the end.
    if (pos < 0 || static_cast<std::uint64_t>(pos) > s->data.size()) {
      return OPJ_FALSE;
    }
    s->pos = static_cast<size_t>(pos);
    return OPJ_TRUE;
  });
  opj_stream_set_user_data(stream.get(), &source, nullptr);
  // OpenJPEG works out the bytes left from this length, as it can't ask the callbacks for it.
  opj_stream_set_user_data_length(stream.get(), source.data.size());
  return stream;
}

// A growing buffer written at a position (JP2 boxes are patched afterwards).
struct Sink {
  std::vector<BYTE> bytes;
  size_t pos = 0;
};

inline Stream WriteStream(Sink& sink) {
  Stream stream(opj_stream_create(1 << 16, OPJ_FALSE));
  if (!stream) {
    return stream;
  }
  opj_stream_set_write_function(stream.get(), [](void* buffer, OPJ_SIZE_T n, void* user) {
    auto* s = static_cast<Sink*>(user);
    // Overwrites what is there and grows only past the end: with 10 bytes, position 4 and n = 8,
    // the size becomes 12.
    if (s->pos + n > s->bytes.size()) {
      s->bytes.resize(s->pos + n);
    }
    std::memcpy(s->bytes.data() + s->pos, buffer, n);
    s->pos += n;
    return n;
  });
  opj_stream_set_skip_function(stream.get(), [](OPJ_OFF_T n, void* user) -> OPJ_OFF_T {
    auto* s = static_cast<Sink*>(user);
    // A move to before the start is refused and leaves the position as it was.
    if (n < 0 && static_cast<size_t>(-n) > s->pos) {
      return -1;
    }
    s->pos = static_cast<size_t>(static_cast<OPJ_OFF_T>(s->pos) + n);
    if (s->pos > s->bytes.size()) {
      s->bytes.resize(s->pos);
    }
    return n;
  });
  opj_stream_set_seek_function(stream.get(), [](OPJ_OFF_T pos, void* user) -> OPJ_BOOL {
    auto* s = static_cast<Sink*>(user);
    if (pos < 0) {
      return OPJ_FALSE;
    }
    s->pos = static_cast<size_t>(pos);
    // Seeking past the end fills the gap with zeros; seeking back keeps the later bytes.
    if (s->pos > s->bytes.size()) {
      s->bytes.resize(s->pos);
    }
    return OPJ_TRUE;
  });
  opj_stream_set_user_data(stream.get(), &sink, nullptr);
  return stream;
}

}  // namespace jpeg2000
