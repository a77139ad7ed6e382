// Names of capture files: snapshots and videos made without asking, in the
// save folder, by date and time or by base name and shot number, with the
// extension of the file actually written, and never over an existing file.
// Also how a snapshot is written for a camera model (which decides that
// extension) and the file-exists test the start page shares.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include "camera_ui/core/camera_param.h"

namespace camera_ui {

// How a snapshot of a camera model is written.
enum class SnapshotWriter {
  kNothing,        // the model has no way to write one
  kSaveCrop,       // the crop of the last frame, through the camera library
  kSaveFrame,      // the last frame, through the camera library
  kCaptureFrame,   // the driver grabs and writes a frame of its own at full data width
  kCaptureAtSize,  // the driver grabs and writes at the capture resolution
};

// The writer for a camera type, a CaptureFileType (1 JPEG, 2 BMP, 4 raw,
// 8 TIFF) and whether a crop is shown.
SnapshotWriter ChooseSnapshotWriter(int type, unsigned file_type, bool crop_active);

// Whether the writer takes the path without its extension (the driver adds
// its own).
inline bool WriterAddsExtension(SnapshotWriter writer) {
  return writer == SnapshotWriter::kCaptureFrame || writer == SnapshotWriter::kCaptureAtSize;
}

// The extension of the file a writer makes: ".raw" for raw files, ".tif"
// for the drivers' TIFF and ".tiff" for the camera library's, ".jpg", and
// ".bmp" for everything else.
std::string SnapshotExtension(SnapshotWriter writer, unsigned file_type);

// The path without what follows its last dot (a dot in a folder name does
// not count): what the drivers' captures take.
std::string CutExtension(std::string_view path);

// Whether something exists at the path (a file or a folder).
bool FileExists(const std::string& path);

// What a capture name is made of.
struct CaptureNameParts {
  std::string_view folder;     // the save folder; a separator is added when missing
  bool time_stamp = false;     // name by the local time instead of the base name
  std::string_view base_name;  // used without time stamp
  int number = 0;              // the shot's index in a time lapse, 0 otherwise
  std::string_view extension;  // with its dot
};

// folder + "MMDDhhmmss" with a time stamp; else folder + base name, with
// "-" and the low byte of the number when that byte is not 0. When that name
// with the extension exists, "_1", "_2" ... go before the extension until
// the name is free. `exists` stands in for the file system in tests.
std::string CaptureFileName(const CaptureNameParts& parts, const std::tm& local_time,
                            const std::function<bool(const std::string&)>& exists = FileExists);

// The local time now.
std::tm LocalTimeNow();

// The name of the next capture file of a camera window in the save folder:
// a video (".avi") by the video settings, or snapshot `number` by the
// snapshot settings, with the extension its writer gives (which depends on
// the model, the file type and whether a crop is shown). `number` is the
// shot's index in a time lapse, 0 otherwise.
std::string MakeCaptureFileName(const CameraParam& param, std::string_view save_path, int number,
                                bool video, bool crop_active,
                                const std::tm& local_time = LocalTimeNow());

}  // namespace camera_ui
