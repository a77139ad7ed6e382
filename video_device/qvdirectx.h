// The exported interface of libQvDirectX.so: plain C functions through which
// the program drives a video-class camera (a webcam, through V4L2). Devices
// are numbered by their place in the device list that DSCameraRegisterpixel
// shows. No exception leaves the library; 1 means done, 0 not.
#pragma once

#include "platform/export.h"
#include "platform/messages.h"

// Appends the name of every video capture device to a combo box
// (CB_ADDSTRING), in device-index order, and selects nothing. Returns 1.
ORVEX_EXPORT int DSCameraRegisterpixel(HWND combo_box);
// Opens the device at `index` for the window `window` (255: none chosen,
// which opens nothing). Failures are shown to the user. 1 = opened.
ORVEX_EXPORT int DSCameraInit(BYTE index, HWND window);
// Starts streaming; the library keeps the newest frame. 1 = streaming.
ORVEX_EXPORT int DSCameraPlay();
ORVEX_EXPORT int DSCameraStop();
// Closes the device and releases everything it held.
ORVEX_EXPORT int DSCameraUnInit();
// The frame size; 1 = valid.
ORVEX_EXPORT int DSCameraGetImageSize(int* width, int* height);
// Copies a frame newer than the last one fetched into `buffer` (width x
// height x 3 bytes, bottom-up blue-green-red), waiting up to a second for
// one. 0 at once when nothing streams or the camera has gone.
ORVEX_EXPORT int DSGrabFrame(unsigned char* buffer);
// Writes a frame at `path` (no extension added) as 1 JPEG, 2 BMP, 4 raw (the
// width x height x 3 bytes) or 8 TIFF. 1 = written.
ORVEX_EXPORT int DSCameraImageSave(unsigned char* pixels, int type, int width, int height,
                                   const char* path);
// A modal list of the sizes the camera offers; OK switches to the chosen one.
// 1 = switched.
ORVEX_EXPORT int DSResolution();
// A modal dialog of the camera's settings, each applied at once; "Default"
// and Cancel put them back. 1 = closed with OK.
ORVEX_EXPORT int DSProperty();
