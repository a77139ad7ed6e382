// Small helpers shared by the codecs that parse their whole file from memory:
// reading the stream into a buffer with a size check, and a cursor that never
// reads past the end of that buffer.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "imagekit/codecs/codec.h"

namespace codec_io {

// Files above this are refused before anything is read: no format the kit
// parses from memory needs more for a picture within the kit's limits.
inline constexpr std::int64_t kMaxFileBytes = std::int64_t{4} << 30;

inline bool Fail(CxImage& image, std::string text) {
  image.SetLastError(std::move(text));
  return false;
}

// The rest of the stream from its current position.
inline bool ReadRest(CxFile& in, std::vector<BYTE>& bytes, CxImage& image) {
  const std::int64_t size = in.Remaining();
  if (size <= 0) {
    return Fail(image, cximage_error::kTruncated);
  }
  if (size > kMaxFileBytes) {
    return Fail(image, cximage_error::kTooLarge);
  }
  bytes.resize(static_cast<size_t>(size));
  if (!in.ReadExact(bytes.data(), bytes.size())) {
    return Fail(image, cximage_error::kTruncated);
  }
  return true;
}

// True when a picture of this size can be made within the kit's limits and
// the image's memory limit (checked before any pixel is allocated).
inline bool SizeAllowed(const CxImage& image, std::uint64_t width, std::uint64_t height,
                        DWORD bpp) {
  if (width == 0 || height == 0 || width > CXIMAGE_MAX_DIMENSION ||
      height > CXIMAGE_MAX_DIMENSION) {
    return false;
  }
  const std::uint64_t row = ((width * bpp + 31) / 32) * 4;
  return row * height <= image.GetMaxMemory();
}

// Creates the picture or fails with the kit's "too large" text.
inline bool CreatePicture(CxImage& image, std::uint64_t width, std::uint64_t height, DWORD bpp) {
  if (!SizeAllowed(image, width, height, bpp)) {
    return Fail(image, cximage_error::kTooLarge);
  }
  const DWORD type = image.GetType();
  if (image.Create(static_cast<DWORD>(width), static_cast<DWORD>(height), bpp, type) == nullptr) {
    if (image.GetLastError()[0] == '\0') {
      image.SetLastError(cximage_error::kTooLarge);
    }
    return false;
  }
  return true;
}

// A read position in a byte buffer. Every read checks the end; after a short
// read ok() is false and the values read are 0.
class Cursor {
 public:
  explicit Cursor(std::span<const BYTE> data) : data_(data) {}

  bool ok() const { return ok_; }
  size_t pos() const { return pos_; }
  size_t remaining() const { return pos_ < data_.size() ? data_.size() - pos_ : 0; }
  bool at_end() const { return pos_ >= data_.size(); }
  std::span<const BYTE> data() const { return data_; }

  bool Seek(size_t pos) {
    if (pos > data_.size()) {
      ok_ = false;
      return false;
    }
    pos_ = pos;
    return true;
  }
  bool Skip(size_t n) {
    if (n > remaining()) {
      pos_ = data_.size();
      ok_ = false;
      return false;
    }
    pos_ += n;
    return true;
  }
  // n bytes, or an empty span (and !ok()) when fewer are left.
  std::span<const BYTE> Take(size_t n) {
    if (n > remaining()) {
      pos_ = data_.size();
      ok_ = false;
      return {};
    }
    const std::span<const BYTE> part = data_.subspan(pos_, n);
    pos_ += n;
    return part;
  }
  // The next byte, or -1 at the end (which does not count as a failure).
  int Peek() const { return pos_ < data_.size() ? data_[pos_] : -1; }
  BYTE U8() {
    if (pos_ >= data_.size()) {
      ok_ = false;
      return 0;
    }
    return data_[pos_++];
  }
  WORD U16LE() {
    const BYTE a = U8();
    const BYTE b = U8();
    return static_cast<WORD>(a | (b << 8));
  }
  WORD U16BE() {
    const BYTE a = U8();
    const BYTE b = U8();
    return static_cast<WORD>((a << 8) | b);
  }
  DWORD U32LE() {
    const DWORD lo = U16LE();
    return lo | (static_cast<DWORD>(U16LE()) << 16);
  }
  DWORD U32BE() {
    const DWORD hi = U16BE();
    return (hi << 16) | U16BE();
  }

 private:
  std::span<const BYTE> data_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// Output helpers for writers that build their file in memory.
inline void Put16LE(std::vector<BYTE>& out, unsigned value) {
  out.push_back(static_cast<BYTE>(value & 0xFF));
  out.push_back(static_cast<BYTE>((value >> 8) & 0xFF));
}
inline void Put16BE(std::vector<BYTE>& out, unsigned value) {
  out.push_back(static_cast<BYTE>((value >> 8) & 0xFF));
  out.push_back(static_cast<BYTE>(value & 0xFF));
}
inline void Put32BE(std::vector<BYTE>& out, DWORD value) {
  Put16BE(out, value >> 16);
  Put16BE(out, value & 0xFFFF);
}
inline void PutText(std::vector<BYTE>& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

// Writes the finished file, or fails with the kit's write error.
inline bool WriteAll(CxFile& out, const std::vector<BYTE>& bytes, CxImage& image) {
  if (!out.WriteExact(bytes.data(), bytes.size())) {
    return Fail(image, cximage_error::kWriteFailed);
  }
  return true;
}

// Palette pictures' colours at a position (the kit's rows are bottom-up; y
// here counts from the top of the picture).
inline RGBQUAD ColorFromTop(const CxImage& image, DWORD x, DWORD y) {
  return image.BlindGetPixelColor(static_cast<long>(x),
                                  static_cast<long>(image.GetHeight() - 1 - y), false);
}

}  // namespace codec_io
