// JPEG headers with an EXIF block made to order: a first directory and an
// EXIF sub-directory of chosen tags (little-endian TIFF), then a frame header.
// Shared by the EXIF text's tests and the fuzzers' seeds.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace exif_files {

// One directory entry: tag, TIFF type (2 text, 3 short, 4 long, 5 rational,
// 10 signed rational, 11 float) and the value bytes (little-endian).
struct Tag {
  unsigned tag;
  unsigned type;
  std::uint32_t count;
  std::vector<BYTE> value;
};

inline std::vector<BYTE> Le(std::uint64_t v, int bytes) {
  std::vector<BYTE> out;
  for (int i = 0; i < bytes; ++i)
    out.push_back(static_cast<BYTE>(v >> (8 * i)));
  return out;
}

inline Tag Text(unsigned tag, const std::string& text) {
  std::vector<BYTE> value(text.begin(), text.end());
  value.push_back(0);
  return {tag, 2, static_cast<std::uint32_t>(value.size()), value};
}
inline Tag Short(unsigned tag, unsigned v) {
  return {tag, 3, 1, Le(v, 2)};
}
inline Tag Long(unsigned tag, std::uint32_t v) {
  return {tag, 4, 1, Le(v, 4)};
}
inline Tag Rational(unsigned tag, std::uint32_t num, std::uint32_t den) {
  std::vector<BYTE> value = Le(num, 4);
  const std::vector<BYTE> d = Le(den, 4);
  value.insert(value.end(), d.begin(), d.end());
  return {tag, 5, 1, value};
}
inline Tag Float(unsigned tag, float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return {tag, 11, 1, Le(bits, 4)};
}

namespace detail {

// A directory at `offset` of the TIFF data, its long values after it.
inline void PutDirectory(std::vector<BYTE>& tiff, const std::vector<Tag>& tags,
                         std::uint32_t next_directory) {
  const std::size_t start = tiff.size();
  std::size_t data = start + 2 + 12 * tags.size() + 4;
  std::vector<BYTE> values;
  auto put = [&](const std::vector<BYTE>& bytes) {
    tiff.insert(tiff.end(), bytes.begin(), bytes.end());
  };
  put(Le(tags.size(), 2));
  for (const Tag& t : tags) {
    put(Le(t.tag, 2));
    put(Le(t.type, 2));
    put(Le(t.count, 4));
    if (t.value.size() <= 4) {
      std::vector<BYTE> inline_value = t.value;
      inline_value.resize(4, 0);
      put(inline_value);
    } else {
      put(Le(data + values.size(), 4));
      values.insert(values.end(), t.value.begin(), t.value.end());
    }
  }
  put(Le(next_directory, 4));
  put(values);
}

}  // namespace detail

// SOI, the APP1 "Exif" block, a baseline frame header of width x height with
// three components (the marker `process`), EOI.
inline std::vector<BYTE> JpegHeader(std::vector<Tag> first, const std::vector<Tag>& exif,
                                    int width = 64, int height = 48, int process = 0xC0) {
  // The first directory links to the EXIF directory, which follows it.
  std::vector<BYTE> probe{'I', 'I', 42, 0, 8, 0, 0, 0};
  first.push_back(Long(0x8769, 0));
  detail::PutDirectory(probe, first, 0);
  first.back() = Long(0x8769, static_cast<std::uint32_t>(probe.size()));
  std::vector<BYTE> tiff{'I', 'I', 42, 0, 8, 0, 0, 0};
  detail::PutDirectory(tiff, first, 0);
  detail::PutDirectory(tiff, exif, 0);

  std::vector<BYTE> out{0xFF, 0xD8, 0xFF, 0xE1};
  const std::size_t length = 2 + 6 + tiff.size();
  out.push_back(static_cast<BYTE>(length >> 8));
  out.push_back(static_cast<BYTE>(length));
  out.insert(out.end(), {'E', 'x', 'i', 'f', 0, 0});
  out.insert(out.end(), tiff.begin(), tiff.end());
  out.insert(out.end(), {0xFF, static_cast<BYTE>(process), 0, 17, 8, static_cast<BYTE>(height >> 8),
                         static_cast<BYTE>(height), static_cast<BYTE>(width >> 8),
                         static_cast<BYTE>(width), 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1});
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

// A camera's header with most of the tags the EXIF text shows.
inline std::vector<BYTE> CameraJpegHeader() {
  return JpegHeader(
      {Text(0x010F, "QUORVEL"), Text(0x0110, "Xav"), Short(0x0112, 6), Rational(0x011A, 72, 1),
       Rational(0x011B, 72, 1), Short(0x0128, 2), Text(0x0132, "2024:01:02 03:04:05")},
      {Rational(0x829A, 1, 125), Rational(0x829D, 28, 10), Short(0x8822, 2), Short(0x8827, 100),
       Text(0x9000, "0220"), Rational(0x920A, 58, 10), Short(0x9209, 1), Short(0x9207, 5),
       Rational(0x9206, 150, 100), Long(0xA002, 2592), Rational(0xA20E, 259200, 527),
       Short(0xA210, 4)},
      2592, 1944);
}

}  // namespace exif_files
