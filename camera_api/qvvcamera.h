// The exported interface of libQvVCamera.so: plain C functions the host calls
// for every USB camera. Which model driver a call reaches is decided by the
// current camera id, which the identity functions below detect, report and set.
#pragma once

#include "platform/export.h"
#include "platform/messages.h"

// What QvVCameraGetCameraID returns by value.
struct CameraIdInfo {
  int reserved;      // always 0
  int id;            // the current camera id, -1 for none
  const char* name;  // display name; a constant of the library, valid while it is loaded
};

// Detects the attached camera on USB and makes it the current one (-1 when none
// is found). Returns 1.
ORVEX_EXPORT int QvVCamera_ReflashCamera();
// Makes `id` the current camera id, unchecked. Returns 1.
ORVEX_EXPORT int QvVCamera_SetCamera(int id);
// The current id and its display name; an id without a name is reported as
// {0, -1, "Unknow Device"} and the current id becomes -1.
ORVEX_EXPORT CameraIdInfo QvVCameraGetCameraID();
// Appends the current camera's resolution entries to a combo box (CB_ADDSTRING)
// and selects the default one (CB_SETCURSEL). Returns 1.
ORVEX_EXPORT int QvVCamera_Registerpixel(HWND combo_box);
// The Bayer layout of the current camera's raw frames (0 RGGB, 1 GBRG, 2 GRBG,
// 3 BGGR, 4 none).
ORVEX_EXPORT unsigned char QvVCameraDecodeType();
// 1 when the current camera's frames arrive mirrored vertically, else 0.
ORVEX_EXPORT int QvVCameraFlip();
