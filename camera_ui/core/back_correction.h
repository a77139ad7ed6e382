// Background correction: the records the correction tool leaves for a camera
// and image size, and their use on a decoded frame.
//
// The tool writes, in the data folder, "BackCorr.ini" (section "CAMERA_<id>",
// key "<width>_<height>" = number of records) and "Camera_<id>_<width>_<height>.bin"
// (the 12-byte records one after another).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "camera_ui/core/camera_param.h"

namespace camera_ui {

class CameraCalls;

// Where the tool's files are for a camera and size.
std::string BackCorrIniPath();
std::string BackCorrRecordPath(int camera_id, int width, int height);

// The records of a record file, at most `count` and no more than the file
// holds; records that cannot be applied to a width x height frame (a
// percentage of 0, a pixel outside the frame) are left out.
std::vector<BackCorrPoint> ReadBackCorrRecords(const std::string& path, int count, int width,
                                               int height);

// Writes the records for a camera and size, as the correction tool leaves
// them: the record file first, then its count in the ini file, each through a
// temporary file and a rename. When the count cannot be written, the record
// file that was there before comes back, so the pair on disk is always one
// that belongs together. False when anything failed. `write_count` stands in
// for the ini write (tests make it fail); by default it is
// WritePrivateProfileString.
using BackCorrCountWriter = std::function<bool(const std::string& section, const std::string& key,
                                               const std::string& value, const std::string& path)>;
bool SaveBackCorrection(int camera_id, int width, int height, std::span<const BackCorrPoint> points,
                        const BackCorrCountWriter& write_count = {});

// Loads the records for the current camera (as the library reports its id)
// and param.nWidth x param.nHeight into the record: BackCorrection.bSupported
// is 1 when there are any, and its nValue then takes `on`. What was loaded
// before is dropped first.
void LoadBackCorrection(CameraParam& param, CameraCalls& calls, bool on);

// A corrected pixel's place in the frame and its bytes before the correction.
struct CorrectedPixel {
  std::size_t offset = 0;
  std::uint8_t original[3] = {};
};

// Divides each byte of each listed pixel of a bottom-up RGB24 frame by its
// percentage (x 100), limited to 255. With `originals`, the bytes before are
// kept there (in the order applied), so the frame as decoded can be had back.
void ApplyBackCorrection(std::span<std::uint8_t> rgb24, int width, int height,
                         std::span<const BackCorrPoint> points,
                         std::vector<CorrectedPixel>* originals = nullptr);
// Puts the kept bytes back: the frame is again as it was before the correction.
void UndoBackCorrection(std::span<std::uint8_t> rgb24, std::span<const CorrectedPixel> originals);

}  // namespace camera_ui
