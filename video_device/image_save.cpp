/*
 * Passes a frame to media::WriteSnapshotFile and reduces its outcome, or an exception, to true or
 * false. The byte count comes from width and height, so the caller's buffer must really hold that
 * many; a count of 0 is refused.
 */
#include "video_device/image_save.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "media/snapshot_file.h"

namespace video_device {

bool SaveCameraImage(const unsigned char* pixels, int type, int width, int height,
                     const char* path) {
  const std::size_t bytes = media::SnapshotFrameBytes(width, height);
  if (pixels == nullptr || path == nullptr || bytes == 0)
    return false;
  try {
    return media::WriteSnapshotFile(
               path, static_cast<unsigned>(type), std::span<const std::uint8_t>(pixels, bytes),
               width, height, media::RawSamples::kWholeFrame) == media::SnapshotWrite::kWritten;
  } catch (...) {
    // An allocation that fails is a failed save; nothing leaves the library.
    return false;
  }
}

}  // namespace video_device
