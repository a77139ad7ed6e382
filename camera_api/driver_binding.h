// The typed table of a model driver's operations, as the camera library calls
// them for one camera id. The model drivers are plain C libraries whose export
// names are the model's prefix followed by the operation; the argument lists
// differ between models, so an operation whose form varies has one slot per
// form, and the dispatch picks the form its id uses.
//
// A slot is never null: one the library does not provide holds the "no device"
// stand-in, which answers -1 and writes nothing.
#pragma once

#include <type_traits>

#include "platform/messages.h"

namespace camera_api {

// What the drivers call once per decoded frame (the frame in place).
using FrameCallback = int (*)(unsigned char* frame);

// X(slot, operation name, signature) for every operation the camera library
// calls on a driver. Several slots share an operation name where the models
// differ in its arguments.
#define QVV_DRIVER_OPERATIONS(X)                                                          \
  X(Init, "Init", int(::camera_api::FrameCallback, int, HWND, HWND))                      \
  X(InitWithFlag, "Init", int(::camera_api::FrameCallback, int, HWND, HWND, int))         \
  X(InitFlagBeforeNotify, "Init", int(::camera_api::FrameCallback, int, HWND, int, HWND)) \
  X(InitWithoutCallback, "Init", int(int, HWND, HWND))                                    \
  X(SetROI, "SetROI", int(int, int, int, int))                                            \
  X(UnInit, "UnInit", int())                                                              \
  X(Play, "Play", int())                                                                  \
  X(Stop, "Stop", int())                                                                  \
  X(SetLongExpPower, "SetLongExpPower", int(int))                                         \
  X(GrabFrame, "GrabFrame", int(unsigned char*))                                          \
  X(Decode, "Decode", int(unsigned char*, unsigned char*, int, int))                      \
  X(DecodeLive, "Decode", int(unsigned char*, unsigned char*, int, int, int))             \
  X(CaptureFile, "CaptureFile", int(const char*, int, int))                               \
  X(CaptureFileByteMode, "CaptureFile", int(const char*, int, unsigned char))             \
  X(CaptureFileNoMode, "CaptureFile", int(const char*, int))                              \
  X(GetImageSize, "GetImageSize", int(int*, int*))                                        \
  X(GetImageDataRGB24, "GetImageDataRGB24", int(unsigned char*))                          \
  X(GetImageData, "GetImageData", int(unsigned char*))                                    \
  X(SetAeState, "SetAeState", int(int))                                                   \
  X(GetAeState, "GetAeState", int(int*))                                                  \
  X(SetAWBState, "SetAWBState", int(int))                                                 \
  X(SetAeTarget, "SetAeTarget", int(int))                                                 \
  X(GetAeTarget, "GetAeTarget", int(unsigned char*))                                      \
  X(SetExposureTime, "SetExposureTime", int(unsigned))                                    \
  X(GetExposureTime, "GetExposureTime", int(unsigned*))                                   \
  X(GetRowTime, "GetRowTime", int(int*))                                                  \
  X(GetRowTimeFloat, "GetRowTime", int(float*))                                           \
  X(SetAnalogGain, "SetAnalogGain", int(int))                                             \
  X(GetAnalogGain, "GetAnalogGain", int(unsigned short*))                                 \
  X(SetGain, "SetGain", int(unsigned short, unsigned short, unsigned short))              \
  X(GetGain, "GetGain", int(int*, int*, int*))                                            \
  X(SetGamma, "SetGamma", int(int))                                                       \
  X(GetGamma, "GetGamma", int(unsigned char*))                                            \
  X(SetSaturation, "SetSaturation", int(int))                                             \
  X(GetSaturation, "GetSaturation", int(unsigned char*))                                  \
  X(SetColorEnhancement, "SetColorEnhancement", int(int))                                 \
  X(GetColorEnhancement, "GetColorEnhancement", int(int*))                                \
  X(SetDataWide, "SetDataWide", int(int))                                                 \
  X(GetDataWide, "GetDataWide", int(int*))                                                \
  X(SetDataDataWide, "SetDataDataWide", int(int))                                         \
  X(GetDataDataWide, "GetDataDataWide", int(int*))                                        \
  X(SetContrast, "SetContrast", int(int))                                                 \
  X(GetContrast, "GetContrast", int(unsigned char*))                                      \
  X(SetMirror, "SetMirror", int(int, int))                                                \
  X(GetMirror, "GetMirror", int(int, int*))                                               \
  X(SetMonochrome, "SetMonochrome", int(int))                                             \
  X(GetMonochrome, "GetMonochrome", int(int*))                                            \
  X(SetFrameSpeed, "SetFrameSpeed", int(int))                                             \
  X(GetFrameSpeed, "GetFrameSpeed", int(unsigned char*))                                  \
  X(SetLightFrquency, "SetLightFrquency", int(int))                                       \
  X(GetLightFrquency, "GetLightFrquency", int(unsigned char*))                            \
  X(SetB2RGBMode, "SetB2RGBMode", int(int))                                               \
  X(GetB2RGBMode, "GetB2RGBMode", int(unsigned char*))                                    \
  X(GetFPS, "GetFPS", int(void*))                                                         \
  X(SetResolution, "SetResolution", int(int))                                             \
  X(GetResolution, "GetResolution", int(int*))                                            \
  X(SetVideoMessage, "SetVideoMessage", int(int))                                         \
  X(DisplayEnable, "DisplayEnable", int(int))                                             \
  X(SaveParameter, "SaveParameter", int(int))                                             \
  X(ReadParameter, "ReadParameter", int(int))                                             \
  X(GetCurrentParameterTeam, "GetCurrentParameterTeam", int(unsigned char*))              \
  X(CancelLongExposure, "CancelLongExposure", int(int))                                   \
  X(RestartLongExposure, "RestartLongExposure", int(int))                                 \
  X(GetMaxExposureTime, "GetMaxExposureTime", int(unsigned*))                             \
  X(GetMaxExposure, "GetMaxExposure", int(unsigned*))

// What an absent driver or operation answers: "no device", out-parameters
// untouched.
inline constexpr int kNoDeviceResult = -1;

template <typename Signature>
struct NoDevice;

template <typename... Args>
struct NoDevice<int(Args...)> {
  static int Call(Args...) { return kNoDeviceResult; }
};

struct DriverBinding {
#define QVV_DRIVER_SLOT(slot, name, signature) \
  std::add_pointer_t<signature> slot = &NoDevice<signature>::Call;
  QVV_DRIVER_OPERATIONS(QVV_DRIVER_SLOT)
#undef QVV_DRIVER_SLOT
};

}  // namespace camera_api
