// The table from format id and file extension to the reader and writer of each
// format. Adding a format: its reader and writer files in imagekit/codecs/ and
// one line in the table of codec_registry.cpp.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "imagekit/codecs/codec.h"

struct CodecEntry {
  DWORD format;
  // The format's name in messages ("PNG").
  std::string_view name;
  // Extensions without dots, separated by ';' ("jpg;jpeg").
  std::string_view extensions;
  // True when the file's first bytes (at least 64 unless the file is shorter)
  // belong to this format. nullptr: the format cannot be detected by content.
  // Formats with weak signatures (no magic number) go at the end of the table.
  bool (*detect)(std::span<const BYTE> head);
  std::unique_ptr<ImageReader> (*make_reader)();
  // nullptr: the kit reads this format only.
  std::unique_ptr<ImageWriter> (*make_writer)();
};

// The codec of a format, or nullptr when the kit has none.
const CodecEntry* FindCodec(DWORD format);
// By extension, without the dot, any case.
const CodecEntry* FindCodecByExtension(std::string_view extension);
// Every codec, in table order (the order in which detection tries them).
std::span<const CodecEntry> AllCodecs();

template <class T>
std::unique_ptr<ImageReader> MakeReader() {
  return std::make_unique<T>();
}
template <class T>
std::unique_ptr<ImageWriter> MakeWriter() {
  return std::make_unique<T>();
}
