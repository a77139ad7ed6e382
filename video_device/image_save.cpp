#include "video_device/image_save.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>

#include "drivers/common/image_file_writer.h"

namespace video_device {

bool SaveCameraImage(const unsigned char* pixels, int type, int width, int height,
                     const char* path) {
  if (pixels == nullptr || path == nullptr || width < 1 || height < 1)
    return false;
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  if (w > std::numeric_limits<std::size_t>::max() / 3 / h)
    return false;
  const std::span<const std::uint8_t> frame(pixels, w * h * 3);
  try {
    const std::string file(path);
    switch (type) {
      case drivers::CAPTURE_FILE_JPG:
        return drivers::WriteJpegFile(file, frame, width, height);
      case drivers::CAPTURE_FILE_BMP:
        return drivers::WriteBmpFile(file, frame, width, height);
      case drivers::CAPTURE_FILE_RAW:
        return drivers::WriteRawFile(file, frame);
      case drivers::CAPTURE_FILE_TIF:
        return drivers::WriteTiff24File(file, frame, width, height);
      default:
        return false;
    }
  } catch (...) {
    // An allocation that fails is a failed save; nothing leaves the library.
    return false;
  }
}

}  // namespace video_device
