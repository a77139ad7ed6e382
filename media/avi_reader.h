// Reads the video of an AVI file back through FFmpeg: demuxes the first video
// stream, decodes it, and gives frame n as a bottom-up BGR24 picture, as the
// recording wrote it, whatever the compressor.
//
// Not thread-safe: one thread reads (AviFrameFile).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace media {

class AviReader {
 public:
  // Pictures larger than this are taken for a damaged header.
  static constexpr int kLargestSide = 16384;

  // Null, with `error` set, when the file cannot be opened, holds no video
  // stream, or its decoder is missing.
  static std::unique_ptr<AviReader> Open(const std::string& path, std::string& error);
  ~AviReader();
  AviReader(const AviReader&) = delete;
  AviReader& operator=(const AviReader&) = delete;

  int Width() const;
  int Height() const;
  // Frames per second as the header gives it (num / den).
  int RateNum() const;
  int RateDen() const;

  // Decodes frame `index` (0 = the first) into `bgr24` (width x height x 3
  // bytes, rows bottom-up, no padding). Frames are read in order; an earlier
  // index starts again from the beginning. False when the file has no such
  // frame or it cannot be decoded.
  bool ReadFrame(int index, std::span<std::uint8_t> bgr24);

 private:
  struct State;
  explicit AviReader(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace media
