/*
 * Turns the capture settings into a path that is free at the moment of asking. For a snapshot, the
 * model, file type and crop choose the writer, and writer and file type give the extension; the
 * name comes last, because the search for a free one tests it with its extension. Nothing is
 * created here, so two calls with equal input return the same name until a file is written.
 */
#include "camera_ui/capture/capture_file_name.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace camera_ui {
namespace {

// The models whose snapshots are the last frame, except raw files (and TIFF
// on type 16), which their drivers capture.
constexpr int kLastFrameTypes[] = {9, 10, 11, 12, 13, 14, 16, 17, 21, 23, 24, 32, 33, 36, 37};

bool SavesLastFrame(int type) {
  return std::ranges::find(kLastFrameTypes, type) != std::end(kLastFrameTypes);
}

constexpr int kNoWriterType = 29;
constexpr int kFirstType = -1;
constexpr int kLastType = 37;
constexpr int kTiffCaptureType = 16;

}  // namespace

// The crop is tested first and overrules model and file type, even for type 29. Without a crop,
// TIFF on type 16 gives kCaptureFrame but on type 9 kSaveFrame; type 15 gives kCaptureAtSize and
// type 38 kNothing.
SnapshotWriter ChooseSnapshotWriter(int type, unsigned file_type, bool crop_active) {
  if (crop_active)
    return SnapshotWriter::kSaveCrop;
  if (SavesLastFrame(type)) {
    const bool capture =
        file_type == kCaptureRaw || (file_type == kCaptureTiff && type == kTiffCaptureType);
    return capture ? SnapshotWriter::kCaptureFrame : SnapshotWriter::kSaveFrame;
  }
  if (type == kNoWriterType || type < kFirstType || type > kLastType)
    return SnapshotWriter::kNothing;
  return SnapshotWriter::kCaptureAtSize;
}

std::string SnapshotExtension(SnapshotWriter writer, unsigned file_type) {
  switch (file_type) {
    case kCaptureJpeg:
      return ".jpg";
    case kCaptureRaw:
      return ".raw";
    case kCaptureTiff:
      return WriterAddsExtension(writer) ? ".tif" : ".tiff";
    default:
      return ".bmp";
  }
}

// "/a.b/shot" stays whole because its dot lies before the last slash, while "/a/shot.tar.gz" loses
// only ".gz".
std::string CutExtension(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    return std::string(path);
  return std::string(path.substr(0, dot));
}

// Any failure of stat counts as absent, including a folder that can't be searched or a link whose
// target is gone.
bool FileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

std::string CaptureFileName(const CaptureNameParts& parts, const std::tm& local_time,
                            const std::function<bool(const std::string&)>& exists) {
  std::string base(parts.folder);
  if (!base.empty() && base.back() != '/')
    base += '/';
  // 5 March, 14:07:09 gives "0305140709"; tm_mon counts from 0, hence the 1 added. Base name and
  // number play no part, so shots within one second differ only by the suffix added below.
  if (parts.time_stamp) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%02d%02d%02d%02d%02d", local_time.tm_mon + 1,
                  local_time.tm_mday, local_time.tm_hour, local_time.tm_min, local_time.tm_sec);
    base += stamp;
  } else {
    base += parts.base_name;
    // Only the low byte numbers a file: shot 256 is unnumbered again, and
    // the free-name rule below keeps it apart.
    const int low_byte = parts.number & 0xFF;
    if (low_byte != 0)
      base += "-" + std::to_string(low_byte);
  }
  const std::string extension(parts.extension);
  std::string name = base + extension;
  // With folder "/shots", base name "img", number 257 and ".bmp", the first try is
  // "/shots/img-1.bmp", then "/shots/img-1_1.bmp". The loop ends only when `exists` returns false.
  for (int n = 1; exists(name); ++n)
    name = base + "_" + std::to_string(n) + extension;
  return name;
}

std::tm LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

std::string MakeCaptureFileName(const CameraParam& param, std::string_view save_path, int number,
                                bool video, bool crop_active, const std::tm& local_time) {
  CaptureNameParts parts;
  parts.folder = save_path;
  parts.number = number;
  // The parts hold only views, so this string is declared out here to live until CaptureFileName
  // has returned.
  std::string extension;
  if (video) {
    parts.time_stamp = param.Video.bTimeStamp != 0;
    parts.base_name = param.Video.sFilename;
    parts.number = 0;
    extension = ".avi";
  } else {
    parts.time_stamp = param.Snap.bTimeStamp != 0;
    parts.base_name = param.Snap.sFilename;
    const unsigned file_type = param.Snap.uiFiletype;
    extension =
        SnapshotExtension(ChooseSnapshotWriter(param.nType, file_type, crop_active), file_type);
  }
  parts.extension = extension;
  return CaptureFileName(parts, local_time);
}

}  // namespace camera_ui
