// The camera model catalogue: per CameraTypeId (1..37 for the USB models, 0
// for the video-device path, -1 for none) which controls the model has, their
// ranges and defaults, its display name (also its profile section), its
// first-run key, its default resolutions and its sensor family. Functions
// without state, keyed by the type.
#pragma once

#include <cstdint>
#include <string>

#include "camera_ui/core/camera_param.h"

namespace camera_ui {

class CameraCalls;

// Fills the control fields of the record for param.nType and returns 1, or
// returns 0 for a type without a catalogue row (the record stays as it was).
// Reads bLongExposure, which must be set before. The background-correction
// records and their switch are kept: they belong to the camera and image size,
// not to the defaults, and the camera start reloads them. Type 31 asks the
// camera for its longest exposure.
int InitCameraParam(CameraParam& param, CameraCalls& calls);

// The model's display name; "UNKNOW" for a type without one.
std::string CameraDisplayName(int type);

// The key of the model in section "CAMERA" of QUORVEL.ini.
std::string FirstRunKey(int type);

// Whether this is the first use of the model on this computer: the key reads
// exactly 1 (or is missing); the key then becomes 0. Any other value returns 0
// and writes nothing. A missing or unwritable file counts as first use.
int CheckFirstRun(const CameraParam& param);

// Default resolution indexes (profile keys "Preview" and "Capture").
std::uint8_t DefaultPreviewResolution(int type);
std::uint8_t DefaultCaptureResolution(int type);

// Bytes per pixel that the model's driver writes when it decodes: the CCD
// models decode through 48-bit pixels before they reduce them to 24 bits.
int DecodedBytesPerPixel(int type);

// The exposure maximum of a model whose maximum is counted in sensor rows
// (bRowExposure): nMaxExposureRows x row time, in ms, into Exposure.nMax and
// nAeExpMax. The product is formed in 32 unsigned bits, as the camera counts.
void ApplyRowExposureMaximum(CameraParam& param, int row_time_us);

}  // namespace camera_ui
