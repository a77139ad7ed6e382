// An AVI file opened to read frames back (the start page's thumbnails of
// videos): OpenRead, ReadFrame (decoded, whatever the compressor wrote it),
// SaveFrameAsBmp. One thread; recording is CAviFile's.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace media {

class AviReader;

class AviFrameFile {
 public:
  AviFrameFile();
  ~AviFrameFile();
  AviFrameFile(const AviFrameFile&) = delete;
  AviFrameFile& operator=(const AviFrameFile&) = delete;

  // 1 when the file opens as a video; 0 otherwise.
  int OpenRead(const std::string& path);
  // Decodes frame `index` (0 = the first) into the frame buffer.
  bool ReadFrame(int index);
  // The frame read last: bottom-up BGR24, Width() x Height().
  std::span<const std::uint8_t> FrameBuffer() const { return frame_buffer_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Writes the frame read last as a 24-bit BMP named after the video with
  // ".bmp" added ("clip.avi.bmp"); returns that path, or empty when nothing
  // was read or the file could not be written.
  std::string SaveFrameAsBmp() const;

 private:
  std::unique_ptr<AviReader> reader_;
  std::string path_;
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> frame_buffer_;
  bool frame_read_ = false;
};

}  // namespace media
