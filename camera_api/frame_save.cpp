#include "camera_api/frame_save.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "drivers/common/image_file_writer.h"
#include "platform/report.h"

namespace camera_api {
namespace {

constexpr int kBytesPerPixel = 3;

void ShowMessage(const char* text) {
  platform::Report(text, platform::ReportKind::kMessageBox);
}

bool SaveJpeg(const std::string& path, std::span<const std::uint8_t> frame, int width, int height) {
  bool written = false;
  try {
    // The writer works on its own copy (flipped upright, red and blue
    // exchanged); the host's frame is left as it is.
    written = drivers::SaveRgb24Jpeg(path, frame, width, height);
  } catch (const std::bad_alloc&) {
    ShowMessage("memory is over!");
    return false;
  }
  if (!written)
    ShowMessage("Write Error");
  return written;
}

// One byte per pixel: the first of its three, in the order the frame holds
// them, so the file is width x height bytes whatever the frame's colour.
bool SaveRaw(const std::string& path, std::span<const std::uint8_t> frame, std::size_t pixels) {
  std::vector<std::uint8_t> samples(pixels);
  for (std::size_t i = 0; i < pixels; ++i)
    samples[i] = frame[i * kBytesPerPixel];
  return drivers::WriteRawFile(path, samples);
}

}  // namespace

bool SaveFrame(unsigned type, const char* path, const unsigned char* pixels, int width,
               int height) {
  if (type == drivers::CAPTURE_FILE_JPG && pixels == nullptr) {
    ShowMessage("No Image!");
    return false;
  }
  if (pixels == nullptr || path == nullptr || width <= 0 || height <= 0)
    return false;
  const std::size_t pixel_count =
      static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  const std::span<const std::uint8_t> frame(pixels, pixel_count * kBytesPerPixel);
  try {
    const std::string file(path);
    switch (type) {
      case drivers::CAPTURE_FILE_JPG:
        return SaveJpeg(file, frame, width, height);
      case drivers::CAPTURE_FILE_BMP:
        return drivers::WriteBmpFile(file, frame, width, height);
      case drivers::CAPTURE_FILE_RAW:
        return SaveRaw(file, frame, pixel_count);
      case drivers::CAPTURE_FILE_TIF:
        return drivers::WriteTiff24File(file, frame, width, height);
      default:
        return false;
    }
  } catch (...) {
    // No exception leaves the library; an allocation that fails is a failed save.
    return false;
  }
}

}  // namespace camera_api
