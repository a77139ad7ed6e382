#include "media/snapshot_file.h"

#include <new>
#include <vector>

#include "drivers/common/image_file_writer.h"

namespace media {
namespace {

constexpr int kBytesPerPixel = 3;

// The snapshot types are the drivers' capture file types, one at a time.
constexpr bool SameValue(SnapshotFileType ours, drivers::CaptureFileType theirs) {
  return static_cast<int>(ours) == static_cast<int>(theirs);
}
static_assert(SameValue(kSnapshotJpeg, drivers::CAPTURE_FILE_JPG) &&
              SameValue(kSnapshotBmp, drivers::CAPTURE_FILE_BMP) &&
              SameValue(kSnapshotRaw, drivers::CAPTURE_FILE_RAW) &&
              SameValue(kSnapshotTiff, drivers::CAPTURE_FILE_TIF));

bool WriteRaw(const std::string& path, std::span<const std::uint8_t> frame, RawSamples raw) {
  if (raw == RawSamples::kWholeFrame)
    return drivers::WriteRawFile(path, frame);
  std::vector<std::uint8_t> samples(frame.size() / kBytesPerPixel);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = frame[i * kBytesPerPixel];
  return drivers::WriteRawFile(path, samples);
}

bool Write(const std::string& path, SnapshotFileType type, std::span<const std::uint8_t> frame,
           int width, int height, RawSamples raw) {
  switch (type) {
    case kSnapshotJpeg:
      // The writer works on its own copy (flipped upright, red and blue
      // exchanged); the caller's frame is left as it is.
      return drivers::SaveRgb24Jpeg(path, frame, width, height);
    case kSnapshotBmp:
      return drivers::WriteBmpFile(path, frame, width, height);
    case kSnapshotRaw:
      return WriteRaw(path, frame, raw);
    case kSnapshotTiff:
      return drivers::WriteTiff24File(path, frame, width, height);
  }
  return false;
}

bool KnownType(unsigned type) {
  return type == kSnapshotJpeg || type == kSnapshotBmp || type == kSnapshotRaw ||
         type == kSnapshotTiff;
}

}  // namespace

std::size_t SnapshotFrameBytes(int width, int height) {
  return drivers::FrameBytes(width, height, kBytesPerPixel);
}

SnapshotWrite WriteSnapshotFile(const std::string& path, unsigned type,
                                std::span<const std::uint8_t> bgr24, int width, int height,
                                RawSamples raw) {
  if (!KnownType(type))
    return SnapshotWrite::kUnknownType;
  const std::size_t bytes = SnapshotFrameBytes(width, height);
  if (bytes == 0 || bgr24.size() < bytes)
    return SnapshotWrite::kNotWritten;
  try {
    return Write(path, static_cast<SnapshotFileType>(type), bgr24.first(bytes), width, height, raw)
               ? SnapshotWrite::kWritten
               : SnapshotWrite::kNotWritten;
  } catch (const std::bad_alloc&) {
    return SnapshotWrite::kOutOfMemory;
  } catch (...) {
    // No exception leaves for the libraries' C callers; a writer that throws
    // has not written.
    return SnapshotWrite::kNotWritten;
  }
}

}  // namespace media
