/*
 * Adapts the media library's AVI file to the VideoFrameReader interface. Each reader owns its file
 * object, which decodes a frame into its own buffer; the rows are then copied into the caller's
 * image.
 */
#include "imaging/core/video_frames.h"

#include <cstring>

#include "media/avi_frame_file.h"

namespace imaging {
namespace {

class AviFrameReader : public VideoFrameReader {
 public:
  bool OpenRead(const std::string& path) override { return avi_.OpenRead(path) == 1; }

  bool ReadFrame(int index, CxImage& frame) override {
    if (!avi_.ReadFrame(index))
      return false;
    const int width = avi_.Width();
    const int height = avi_.Height();
    const std::span<const std::uint8_t> pixels = avi_.FrameBuffer();
    const std::size_t row_bytes = static_cast<std::size_t>(width) * 3;
    // Checked before the copy reads the buffer: 640 x 480 needs 921,600 bytes.
    if (width <= 0 || height <= 0 || pixels.size() < row_bytes * static_cast<std::size_t>(height))
      return false;
    if (frame.Create(static_cast<DWORD>(width), static_cast<DWORD>(height), 24) == nullptr)
      return false;
    // Both count rows from the bottom; the kit's rows are padded.
    for (int row = 0; row < height; ++row) {
      // Copied by row because the strides differ: 5 pixels take 15 bytes in the buffer and 16 in
      // the image.
      std::memcpy(frame.GetBits(static_cast<DWORD>(row)),
                  pixels.data() + static_cast<std::size_t>(row) * row_bytes, row_bytes);
    }
    return true;
  }

 private:
  media::AviFrameFile avi_;
};

}  // namespace

VideoReaderFactory DefaultVideoReaders() {
  return [] { return std::make_unique<AviFrameReader>(); };
}

}  // namespace imaging
