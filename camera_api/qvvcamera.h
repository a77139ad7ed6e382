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

// ---- Lifecycle and images -------------------------------------------------
// Every export below reads the current camera id once and calls that id's
// model driver; an id without a model (-1, ids without a driver, anything
// outside 0..37) answers 0 and leaves its out-parameters alone. A model whose
// driver library or operation is missing answers -1. Other results are the
// driver's own.
//
// Id 0 is any video capture device (a webcam, through V4L2), driven by the
// library itself: Init opens device mode - 1 of the list that
// QvVCamera_Registerpixel shows after "Support Camera" (mode 0 opens nothing)
// and shows failures to the user; Play and Stop start and stop streaming;
// while it streams, every frame is posted to the `notify` window as
// QVV_WM_VIDEO_FRAME (one waiting at most); CaptureFile writes the next frame
// as base_name + ".bmp"; UnInit closes the device. The frame exports answer 0.

// The message that carries a frame of camera id 0 to its window: lParam
// points at a QvVideoFrame that lives until the message has been handled.
constexpr UINT QVV_WM_VIDEO_FRAME = 0x8105;

struct QvVideoFrame {
  int width;
  int height;
  int stride;                 // bytes from one row to the next (a multiple of 4)
  const unsigned char* bits;  // bottom-up blue-green-red rows
};

// Opens the camera in resolution `mode` (the index into its resolution list);
// frames are announced to `display`, events to `notify`. 1 = ready.
ORVEX_EXPORT int QvVCameraInit(BYTE mode, HWND display, HWND notify);
ORVEX_EXPORT int QvVCameraUnInit();
ORVEX_EXPORT int QvVCameraPlay();
ORVEX_EXPORT int QvVCameraStop();
// Reads the next raw frame into `raw` (sized by the host for the model).
ORVEX_EXPORT int QvVCameraGrabFrame(unsigned char* raw);
// Turns a raw frame into an RGB24 frame; the driver works on the raw frame in
// place (binning, byte order), so it is not const.
ORVEX_EXPORT int QvVCameraDecode(unsigned char* raw, unsigned char* rgb24, int width, int height);
// Captures a still frame into files base_name + extension, one per
// CaptureFileType bit of `flags`.
ORVEX_EXPORT int QvVCameraCaptureFile(const char* base_name, int flags, int resolution);
ORVEX_EXPORT int QvVCameraGetImageSize(int* width, int* height);
ORVEX_EXPORT int QvVCameraGetImageDataRGB24(unsigned char* buffer);
ORVEX_EXPORT int QvVCameraGetImageData(unsigned char* buffer);
// Writes a frame the host holds as one CaptureFileType (1 JPEG, 2 BMP, 4 raw,
// 8 TIFF) at `path`, no extension added. 1 when written, else 0.
ORVEX_EXPORT int QvVCameraSave(unsigned type, const char* path, const unsigned char* pixels,
                               int width, int height);
// Non-zero turns every decoded frame into its negative. Returns 1.
ORVEX_EXPORT int QvVCameraWhite2Black(int on);

// ---- Parameters -----------------------------------------------------------
// The same rules; out-parameters are written only when the driver returned 1.
ORVEX_EXPORT int QvVCameraSetAeState(int on);
ORVEX_EXPORT int QvVCameraGetAeState(int* on);
ORVEX_EXPORT int QvVCameraSetAWBState(int on);
ORVEX_EXPORT int QvVCameraSetAeTarget(int target);
ORVEX_EXPORT int QvVCameraGetAeTarget(unsigned char* target);
ORVEX_EXPORT int QvVCameraSetExposureTime(unsigned milliseconds);
// Id 28 reports 0 until it has measured; this waits for a value for up to 2 s.
ORVEX_EXPORT int QvVCameraGetExposureTime(unsigned* milliseconds);
ORVEX_EXPORT int QvVCameraGetRowTime(int* microseconds);
ORVEX_EXPORT int QvVCameraSetAnalogGain(int gain);
ORVEX_EXPORT int QvVCameraGetAnalogGain(unsigned short* gain);
ORVEX_EXPORT int QvVCameraSetGain(unsigned short red, unsigned short green, unsigned short blue);
ORVEX_EXPORT int QvVCameraGetGain(int* red, int* green, int* blue);
ORVEX_EXPORT int QvVCameraSetGamma(int gamma);
ORVEX_EXPORT int QvVCameraGetGamma(unsigned char* gamma);
ORVEX_EXPORT int QvVCameraSetSaturation(int saturation);
ORVEX_EXPORT int QvVCameraGetSaturation(unsigned char* saturation);
ORVEX_EXPORT int QvVCameraSetColorEnhancement(int on);
ORVEX_EXPORT int QvVCameraGetColorEnhancement(int* on);
ORVEX_EXPORT int QvVCameraSetDataWide(int wide);
ORVEX_EXPORT int QvVCameraGetDataWide(int* wide);
ORVEX_EXPORT int QvVCameraSetContrast(int contrast);
ORVEX_EXPORT int QvVCameraGetContrast(unsigned char* contrast);
ORVEX_EXPORT int QvVCameraSetMirror(int axis, int on);
ORVEX_EXPORT int QvVCameraGetMirror(int axis, int* on);
ORVEX_EXPORT int QvVCameraSetMonochrome(int on);
ORVEX_EXPORT int QvVCameraGetMonochrome(int* on);
// The host's speed numbers; the models that number them differently get theirs.
ORVEX_EXPORT int QvVCameraSetFrameSpeed(int speed);
ORVEX_EXPORT int QvVCameraGetFrameSpeed(unsigned char* speed);
ORVEX_EXPORT int QvVCameraSetLightFrquency(int frequency);
ORVEX_EXPORT int QvVCameraGetLightFrquency(unsigned char* frequency);
ORVEX_EXPORT int QvVCameraSetB2RGBMode(int mode);
ORVEX_EXPORT int QvVCameraGetB2RGBMode(unsigned char* mode);
// The frame rate in the driver's own type.
ORVEX_EXPORT int QvVCameraGetFPS(void* rate);
ORVEX_EXPORT int QvVCameraSetResolution(int index);
ORVEX_EXPORT int QvVCameraGetResolution(int* index);
ORVEX_EXPORT int QvVCameraSetVideoMessage(int message);
ORVEX_EXPORT int QvVCameraDisplayEnable(int on);
ORVEX_EXPORT int QvVCameraSaveParameter(int team);
ORVEX_EXPORT int QvVCameraReadParameter(int team);
ORVEX_EXPORT int QvVCameraGetCurrentParameterTeam(unsigned char* team);
// The driver's own speed numbers, unmapped.
ORVEX_EXPORT int QvVCameraSetSpeedMode(int mode);
ORVEX_EXPORT int QvVCameraGetSpeedMode(unsigned char* mode);
ORVEX_EXPORT int QvVCameraReStartLongExpTime(int restart);
// The longest exposure in milliseconds, or 0 when the model has none to give.
ORVEX_EXPORT unsigned QvVCameraGetMaxExposureTime();
