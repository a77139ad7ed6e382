// Saving a frame the host already holds, as a snapshot file (media/snapshot_file.h).
#pragma once

namespace camera_api {

// Writes an RGB24 frame (width x height pixels of 3 bytes, in the drivers'
// output layout) at `path` as one CaptureFileType: 1 JPEG, 2 BMP, 4 raw (one
// byte per pixel, the pixel's first, in buffer order), 8 TIFF. False for a null
// path or pixels, a size of 0 or less, any other type, or a failed write.
// The JPEG path reports its failures in a message box.
bool SaveFrame(unsigned type, const char* path, const unsigned char* pixels, int width, int height);

}  // namespace camera_api
