// The exported interface of QwXav, the colour CMOS model driver: 53 plain
// functions with int results (the codes are listed beside CCameraController).
// The camera library binds them by name.
#pragma once

#include "drivers/common/camera_controller.h"
#include "platform/export.h"
#include "platform/wintypes.h"

ORVEX_EXPORT int QvXavCCameraInit(drivers::CameraFrameCallback callback, int mode, HWND display,
                                  HWND notify);
ORVEX_EXPORT int QvXavCCameraUnInit();
ORVEX_EXPORT int QvXavCCameraPlay();
ORVEX_EXPORT int QvXavCCameraPause();
ORVEX_EXPORT int QvXavCCameraStop();
ORVEX_EXPORT int QvXavCCameraGrabFrame(unsigned char* raw);
ORVEX_EXPORT int QvXavCCameraDecode(unsigned char* raw, unsigned char* output, int width,
                                    int height, int live_steps);
ORVEX_EXPORT int QvXavCCameraGetImageSize(int* width, int* height);
ORVEX_EXPORT int QvXavCCameraGetImageDataRGB24(unsigned char* buffer);
ORVEX_EXPORT int QvXavCCameraGetImageData(unsigned char* buffer);
ORVEX_EXPORT int QvXavCCameraSetAeState(int on);
ORVEX_EXPORT int QvXavCCameraGetAeState(int* on);
ORVEX_EXPORT int QvXavCCameraSetAeTarget(int target);
ORVEX_EXPORT int QvXavCCameraGetAeTarget(BYTE* target);
ORVEX_EXPORT int QvXavCCameraSetExposureTime(unsigned milliseconds);
ORVEX_EXPORT int QvXavCCameraGetExposureTime(unsigned* milliseconds);
// The length of one sensor row. The exposure is held in rows, so this converts between rows and
// time.
ORVEX_EXPORT int QvXavCCameraGetRowTime(float* microseconds);
// The API's gain lies 15 below the device code: gain 1 is code 16.
ORVEX_EXPORT int QvXavCCameraSetAnalogGain(int gain);
ORVEX_EXPORT int QvXavCCameraGetAnalogGain(WORD* gain);
ORVEX_EXPORT int QvXavCCameraSetFrameSpeed(int speed);
ORVEX_EXPORT int QvXavCCameraGetFrameSpeed(BYTE* speed);
ORVEX_EXPORT int QvXavCCameraSetMirror(int axis, int on);
ORVEX_EXPORT int QvXavCCameraGetMirror(int axis, int* on);
ORVEX_EXPORT int QvXavCCameraSetGamma(int gamma);
ORVEX_EXPORT int QvXavCCameraGetGamma(BYTE* gamma);
ORVEX_EXPORT int QvXavCCameraSetContrast(int contrast);
ORVEX_EXPORT int QvXavCCameraGetContrast(BYTE* contrast);
// Stores the current settings as the numbered team in the registry, with the row time beside the
// exposure rows.
ORVEX_EXPORT int QvXavCCameraSaveParameter(int team);
// Values missing from the stored team leave the matching settings as they are; an exposure saved
// at another row time is rescaled to keep its duration.
ORVEX_EXPORT int QvXavCCameraReadParameter(int team);
ORVEX_EXPORT int QvXavCCameraGetCurrentParameterTeam(BYTE* team);
ORVEX_EXPORT int QvXavCCameraSetVideoMessage(int message);
ORVEX_EXPORT int QvXavCCameraDisplayEnable(int on);
ORVEX_EXPORT int QvXavCCameraCalcFlatFielding();
ORVEX_EXPORT int QvXavCCameraGetCalcFlatFieldingState(int* requested, int* done);
ORVEX_EXPORT int QvXavCCameraSetFlatFieldingState(int on);
ORVEX_EXPORT int QvXavCCameraGetFlatFieldingState(int* on);
ORVEX_EXPORT int QvXavCCameraSetLevelsValues(int low, int high);
ORVEX_EXPORT int QvXavCCameraGetLevelsValues(int* low, int* high);
ORVEX_EXPORT int QvXavCCameraSetAutoLevelsState(int on);
ORVEX_EXPORT int QvXavCCameraGetAutoLevelsState(int* on);
ORVEX_EXPORT int QvXavCCameraGetLevelsCounts(int* counts);
// Adds the extension for each chosen format to base_name, so the name is passed without one. If
// mode differs from the live mode, the camera switches for the shot and back.
ORVEX_EXPORT int QvXavCCameraCaptureFile(const char* base_name, int flags, int mode);
// Nonzero requests one automatic white balance; 0 withdraws the request.
ORVEX_EXPORT int QvXavCCameraSetAWBState(int on);
// Gives 1 while the requested balance is still pending and 0 otherwise.
ORVEX_EXPORT int QvXavCCameraGetAWBState(int* pending);
ORVEX_EXPORT int QvXavCCameraGetAWBStateResult(int* pending, int* result);
// Gains are in 1/64 units: 64 is 1.0 and 128 doubles the channel.
ORVEX_EXPORT int QvXavCCameraSetGain(WORD red, WORD green, WORD blue);
// May block for about a second while a white balance is pending. A null pointer skips that
// channel.
ORVEX_EXPORT int QvXavCCameraGetGain(int* red, int* green, int* blue);
// Takes the low byte, with 128 as neutral. The image shows it only while colour enhancement is on
// and monochrome is off.
ORVEX_EXPORT int QvXavCCameraSetSaturation(int saturation);
ORVEX_EXPORT int QvXavCCameraGetSaturation(BYTE* saturation);
// Switches the pipeline between the stored saturation and the neutral 128.
ORVEX_EXPORT int QvXavCCameraSetColorEnhancement(int on);
ORVEX_EXPORT int QvXavCCameraGetColorEnhancement(int* on);
// Nonzero drops the pipeline's saturation to 0 and overrides enhancement; the stored saturation is
// kept for switching back.
ORVEX_EXPORT int QvXavCCameraSetMonochrome(int on);
ORVEX_EXPORT int QvXavCCameraGetMonochrome(int* on);
