// Motion-JPEG frames through libjpeg-turbo, straight into bottom-up
// blue-green-red rows. One decoder is kept per stream and reused frame after
// frame. Frames without Huffman tables (most webcams leave out the standard
// ones) decode with the standard tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace video_device {

class MjpegDecoder {
 public:
  MjpegDecoder();
  ~MjpegDecoder();
  MjpegDecoder(const MjpegDecoder&) = delete;
  MjpegDecoder& operator=(const MjpegDecoder&) = delete;

  // Decodes one frame of exactly width x height pixels into `out` (rows
  // out_stride bytes apart, the picture's top row last). False, and `out` in
  // an undefined state, for data that is not a JPEG picture, a picture of
  // another size, or one libjpeg finds corrupt (also when it only warns).
  bool Decode(std::span<const std::uint8_t> jpeg, int width, int height, std::uint8_t* out,
              std::size_t out_stride);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace video_device
