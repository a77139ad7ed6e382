// Snapshot files of a frame the program already holds: one of the capture
// file types (JPEG, BMP, raw or TIFF) written from a frame in the drivers'
// output layout (width x height pixels, blue-green-red, rows bottom-up, no
// row padding). The camera library, the video-device library and the camera
// windows write their snapshots here; the encoders are the drivers' own
// (drivers/common), which the model drivers' captures write with directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace media {

// What a snapshot is written as: exactly one of the drivers' capture file
// types.
enum SnapshotFileType : unsigned {
  kSnapshotJpeg = 1,  // colour JPEG, quality 75
  kSnapshotBmp = 2,   // 24-bit BMP
  kSnapshotRaw = 4,   // sample bytes without a header
  kSnapshotTiff = 8,  // a 24-bit TIFF page, appended to a TIFF already there
};

// Which bytes a raw snapshot holds. The camera library stores one byte per
// pixel (the pixel's first, in buffer order: width x height bytes whatever
// the colour); the video-device library stores the frame as it is.
enum class RawSamples {
  kFirstOfEachPixel,
  kWholeFrame,
};

enum class SnapshotWrite {
  kWritten,
  kNotWritten,   // bad input, or the writer failed
  kOutOfMemory,  // a copy the writer needed could not be made
  kUnknownType,  // not one of SnapshotFileType
};

// Writes `bgr24` (at least width x height x 3 bytes) at `path` as is, no
// extension added. The file appears whole or not at all. kNotWritten for a
// side below 1, a frame shorter than its size or a failed write.
SnapshotWrite WriteSnapshotFile(const std::string& path, unsigned type,
                                std::span<const std::uint8_t> bgr24, int width, int height,
                                RawSamples raw = RawSamples::kWholeFrame);

// Bytes of a width x height frame of 3-byte pixels; 0 for a side below 1 or a
// size beyond what memory can hold.
std::size_t SnapshotFrameBytes(int width, int height);

}  // namespace media
