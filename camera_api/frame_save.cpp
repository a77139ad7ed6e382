#include "camera_api/frame_save.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "media/snapshot_file.h"
#include "platform/report.h"

namespace camera_api {
namespace {

void ShowMessage(const char* text) {
  platform::Report(text, platform::ReportKind::kMessageBox);
}

// The JPEG path says what went wrong; the other types fail silently.
void ReportJpegFailure(media::SnapshotWrite result) {
  if (result == media::SnapshotWrite::kOutOfMemory)
    ShowMessage("memory is over!");
  else if (result != media::SnapshotWrite::kWritten)
    ShowMessage("Write Error");
}

}  // namespace

bool SaveFrame(unsigned type, const char* path, const unsigned char* pixels, int width,
               int height) {
  if (type == media::kSnapshotJpeg && pixels == nullptr) {
    ShowMessage("No Image!");
    return false;
  }
  const std::size_t bytes = media::SnapshotFrameBytes(width, height);
  if (pixels == nullptr || path == nullptr || bytes == 0)
    return false;
  try {
    const media::SnapshotWrite result =
        media::WriteSnapshotFile(path, type, std::span<const std::uint8_t>(pixels, bytes), width,
                                 height, media::RawSamples::kFirstOfEachPixel);
    if (type == media::kSnapshotJpeg)
      ReportJpegFailure(result);
    return result == media::SnapshotWrite::kWritten;
  } catch (...) {
    // No exception leaves the library; an allocation that fails is a failed save.
    return false;
  }
}

}  // namespace camera_api
