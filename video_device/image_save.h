// Snapshot files of the video-device library (media/snapshot_file.h).
#pragma once

namespace video_device {

// Writes a frame (width x height pixels, bottom-up blue-green-red, tight rows)
// at `path`, no extension added, as type 1 JPEG, 2 BMP, 4 raw (the frame's
// width x height x 3 bytes, no header) or 8 TIFF (appended as a page to an
// existing TIFF). The file appears whole or not at all. False for a null
// frame or path, a side below 1, another type or a failed write.
bool SaveCameraImage(const unsigned char* pixels, int type, int width, int height,
                     const char* path);

}  // namespace video_device
