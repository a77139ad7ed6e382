/*
 * Opens a video through an AviReader, decodes one frame at a time into a reused buffer and can
 * save that frame as a picture beside the video.
 */
#include "media/avi_frame_file.h"

#include "media/avi_reader.h"
#include "media/snapshot_file.h"

namespace media {

AviFrameFile::AviFrameFile() = default;

// Defined here, where AviReader is complete, as the unique_ptr's deleter requires.
AviFrameFile::~AviFrameFile() = default;

int AviFrameFile::OpenRead(const std::string& path) {
  reader_.reset();
  frame_read_ = false;
  path_ = path;
  std::string error;
  reader_ = AviReader::Open(path, error);
  if (!reader_)
    return 0;
  width_ = reader_->Width();
  height_ = reader_->Height();
  frame_buffer_.assign(static_cast<std::size_t>(width_) * height_ * 3, 0);
  return 1;
}

bool AviFrameFile::ReadFrame(int index) {
  if (!reader_)
    return false;
  // A failed read also clears the flag, so SaveFrameAsBmp then refuses even after an earlier
  // success.
  frame_read_ = reader_->ReadFrame(index, frame_buffer_);
  return frame_read_;
}

std::string AviFrameFile::SaveFrameAsBmp() const {
  if (!frame_read_)
    return {};
  std::string bmp = path_ + ".bmp";
  if (WriteSnapshotFile(bmp, kSnapshotBmp, frame_buffer_, width_, height_) !=
      SnapshotWrite::kWritten)
    return {};
  return bmp;
}

}  // namespace media
