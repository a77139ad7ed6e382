// The exported interface of QwXomII, the monochrome CCD model driver: 47
// plain functions with int results (the codes are listed beside
// CCameraController). The camera library binds them by name.
#pragma once

#include "drivers/common/camera_controller.h"
#include "platform/export.h"
#include "platform/wintypes.h"

// Opens the session that the other calls work in: until it has run, an operation finds no
// controller and answers its own not-initialised code, which for most is 2 and for the rest -1.
ORVEX_EXPORT int QvXomIIBWCameraInit(drivers::CameraFrameCallback callback, int mode, HWND display,
                                     HWND notify);
ORVEX_EXPORT int QvXomIIBWCameraUnInit();
ORVEX_EXPORT int QvXomIIBWCameraPlay();
ORVEX_EXPORT int QvXomIIBWCameraPause();
ORVEX_EXPORT int QvXomIIBWCameraStop();
ORVEX_EXPORT int QvXomIIBWCameraGrabFrame(unsigned char* raw);
ORVEX_EXPORT int QvXomIIBWCameraDecode(unsigned char* raw, unsigned char* output, int width,
                                       int height, int live_steps);
ORVEX_EXPORT int QvXomIIBWCameraGetImageSize(int* width, int* height);
ORVEX_EXPORT int QvXomIIBWCameraGetImageDataRGB24(unsigned char* buffer);
ORVEX_EXPORT int QvXomIIBWCameraGetImageData(unsigned char* buffer);
ORVEX_EXPORT int QvXomIIBWCameraSetAeState(int on);
ORVEX_EXPORT int QvXomIIBWCameraGetAeState(int* on);
// The target comes back through a BYTE and is saved to a team as one byte, so only 0 to 255 can
// make the round trip.
ORVEX_EXPORT int QvXomIIBWCameraSetAeTarget(int target);
ORVEX_EXPORT int QvXomIIBWCameraGetAeTarget(BYTE* target);
ORVEX_EXPORT int QvXomIIBWCameraSetExposureTime(unsigned milliseconds);
ORVEX_EXPORT int QvXomIIBWCameraGetExposureTime(unsigned* milliseconds);
ORVEX_EXPORT int QvXomIIBWCameraGetRowTime(float* microseconds);
// The model's gain code is the low 16 bits of the value, so 65537 gives code 1; the WORD of the
// getter holds the whole range.
ORVEX_EXPORT int QvXomIIBWCameraSetAnalogGain(int gain);
ORVEX_EXPORT int QvXomIIBWCameraGetAnalogGain(WORD* gain);
ORVEX_EXPORT int QvXomIIBWCameraSetFrameSpeed(int speed);
ORVEX_EXPORT int QvXomIIBWCameraGetFrameSpeed(BYTE* speed);
ORVEX_EXPORT int QvXomIIBWCameraSetMirror(int axis, int on);
ORVEX_EXPORT int QvXomIIBWCameraGetMirror(int axis, int* on);
ORVEX_EXPORT int QvXomIIBWCameraSetGamma(int gamma);
ORVEX_EXPORT int QvXomIIBWCameraGetGamma(BYTE* gamma);
ORVEX_EXPORT int QvXomIIBWCameraSetContrast(int contrast);
ORVEX_EXPORT int QvXomIIBWCameraGetContrast(BYTE* contrast);
// For this model a team also carries the data width and the black level, beside the state and
// target of the automatic exposure.
ORVEX_EXPORT int QvXomIIBWCameraSaveParameter(int team);
ORVEX_EXPORT int QvXomIIBWCameraReadParameter(int team);
ORVEX_EXPORT int QvXomIIBWCameraGetCurrentParameterTeam(BYTE* team);
ORVEX_EXPORT int QvXomIIBWCameraSetVideoMessage(int message);
ORVEX_EXPORT int QvXomIIBWCameraDisplayEnable(int on);
ORVEX_EXPORT int QvXomIIBWCameraCalcFlatFielding();
ORVEX_EXPORT int QvXomIIBWCameraGetCalcFlatFieldingState(int* requested, int* done);
ORVEX_EXPORT int QvXomIIBWCameraSetFlatFieldingState(int on);
ORVEX_EXPORT int QvXomIIBWCameraGetFlatFieldingState(int* on);
ORVEX_EXPORT int QvXomIIBWCameraSetLevelsValues(int low, int high);
ORVEX_EXPORT int QvXomIIBWCameraGetLevelsValues(int* low, int* high);
ORVEX_EXPORT int QvXomIIBWCameraSetAutoLevelsState(int on);
ORVEX_EXPORT int QvXomIIBWCameraGetAutoLevelsState(int* on);
ORVEX_EXPORT int QvXomIIBWCameraGetLevelsCounts(int* counts);
// Hands its arguments to the controller's CaptureFile with a fixed third argument of 0, and still
// answers the common not-initialised code, unlike the operations after it.
ORVEX_EXPORT int QvXomIIBWCameraCaptureFile(const char* base_name, int flags);
// From here to the end the calls go to CMonoCcdModel itself rather than to the common controller
// code, and answer the general failure code while the driver is not initialised.
ORVEX_EXPORT int QvXomIIBWCameraSetBlackLevel(int level);
ORVEX_EXPORT int QvXomIIBWCameraGetBlackLevel(int* level);
// Samples take one byte or two depending on this setting, so a caller must size its frame buffers
// for the width in force.
ORVEX_EXPORT int QvXomIIBWCameraSetDataWide(int wide);
ORVEX_EXPORT int QvXomIIBWCameraGetDataWide(int* wide);
// Needs the controller as well as the model, because a nonzero `restart` may have to start the
// free-running mode again.
ORVEX_EXPORT int QvXomIIBWCameraRestartLongExposure(int restart);
