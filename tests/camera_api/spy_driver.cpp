// A model driver that only records how it is called: one source built into a
// library per model, with the model's export prefix and argument forms given
// as compile definitions:
//   SPY_PREFIX           the export prefix, e.g. QvXirCamera
//   SPY_INIT_FORM        0 (cb, mode, display, notify), 1 (... notify, flag),
//                        2 (cb, mode, display, flag, notify), 3 (mode, display, notify)
//   SPY_DECODE_LIVE      1: Decode takes the fifth live-steps argument
//   SPY_CAPTURE_FORM     0 (base, flags), 1 (base, flags, int), 2 (base, flags, byte)
//   SPY_FLOAT_ROW_TIME   1: GetRowTime writes a float
//   SPY_WITHOUT_AE_TARGET_AND_ROW_TIME, SPY_WITHOUT_GAMMA: leave those exports out
// Calls are kept as "Op(arguments)" lines; SpyLog gives them, SpyClear forgets
// them. Getters write 7 (74.9 for a float row time), GetImageSize 2 x 1, and
// every call answers 1. Decode runs the frame callback on its output, as a
// real driver does.
#include <string>

#include "platform/messages.h"

#define SPY_CAT2(a, b) a##b
#define SPY_CAT(a, b) SPY_CAT2(a, b)
#define SPY_EXPORT(op) extern "C" __attribute__((visibility("default"))) int SPY_CAT(SPY_PREFIX, op)

namespace {

using Callback = int (*)(unsigned char*);

std::string log_text;
Callback frame_callback = nullptr;

std::string Arg(int v) {
  return std::to_string(v);
}
std::string Arg(unsigned v) {
  return std::to_string(v);
}
std::string Arg(const char* text) {
  return text != nullptr ? "'" + std::string(text) + "'" : "null";
}
std::string Arg(HWND window) {
  return "w" + std::to_string(reinterpret_cast<std::uintptr_t>(window));
}
[[maybe_unused]] std::string Arg(Callback cb) {
  return cb != nullptr ? "cb" : "null";
}
template <typename T>
std::string Arg(T* pointer) {
  return pointer != nullptr ? "p" : "null";
}

template <typename... Args>
int Note(const char* op, Args... args) {
  std::string line = std::string(op) + "(";
  bool first = true;
  ((line += (first ? "" : ",") + Arg(args), first = false), ...);
  log_text += line + ")\n";
  return 1;
}

template <typename T>
int Get(const char* op, T* out) {
  if (out != nullptr)
    *out = 7;
  return Note(op, out);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const char* SpyLog() {
  return log_text.c_str();
}
extern "C" __attribute__((visibility("default"))) void SpyClear() {
  log_text.clear();
}

#if SPY_INIT_FORM == 0
SPY_EXPORT(Init)(Callback cb, int mode, HWND display, HWND notify) {
  frame_callback = cb;
  return Note("Init", cb, mode, display, notify);
}
#elif SPY_INIT_FORM == 1
SPY_EXPORT(Init)(Callback cb, int mode, HWND display, HWND notify, int flag) {
  frame_callback = cb;
  return Note("Init", cb, mode, display, notify, flag);
}
#elif SPY_INIT_FORM == 2
SPY_EXPORT(Init)(Callback cb, int mode, HWND display, int flag, HWND notify) {
  frame_callback = cb;
  return Note("Init", cb, mode, display, flag, notify);
}
#else
SPY_EXPORT(Init)(int mode, HWND display, HWND notify) {
  return Note("Init", mode, display, notify);
}
#endif

#if SPY_DECODE_LIVE
SPY_EXPORT(Decode)(unsigned char* raw, unsigned char* out, int width, int height, int live) {
  if (frame_callback != nullptr)
    frame_callback(out);
  return Note("Decode", raw, out, width, height, live);
}
#else
SPY_EXPORT(Decode)(unsigned char* raw, unsigned char* out, int width, int height) {
  if (frame_callback != nullptr)
    frame_callback(out);
  return Note("Decode", raw, out, width, height);
}
#endif

#if SPY_CAPTURE_FORM == 0
SPY_EXPORT(CaptureFile)(const char* base, int flags) {
  return Note("CaptureFile", base, flags);
}
#elif SPY_CAPTURE_FORM == 1
SPY_EXPORT(CaptureFile)(const char* base, int flags, int mode) {
  return Note("CaptureFile", base, flags, mode);
}
#else
SPY_EXPORT(CaptureFile)(const char* base, int flags, unsigned char mode) {
  return Note("CaptureFile", base, flags, static_cast<int>(mode));
}
#endif

#ifndef SPY_WITHOUT_AE_TARGET_AND_ROW_TIME
SPY_EXPORT(SetAeTarget)(int v) {
  return Note("SetAeTarget", v);
}
SPY_EXPORT(GetAeTarget)(unsigned char* v) {
  return Get("GetAeTarget", v);
}
#if SPY_FLOAT_ROW_TIME
SPY_EXPORT(GetRowTime)(float* v) {
  if (v != nullptr)
    *v = 74.9f;
  return Note("GetRowTime", v);
}
#else
SPY_EXPORT(GetRowTime)(int* v) {
  return Get("GetRowTime", v);
}
#endif
#endif

#ifndef SPY_WITHOUT_GAMMA
SPY_EXPORT(SetGamma)(int v) {
  return Note("SetGamma", v);
}
SPY_EXPORT(GetGamma)(unsigned char* v) {
  return Get("GetGamma", v);
}
#endif

SPY_EXPORT(GetImageSize)(int* width, int* height) {
  if (width != nullptr)
    *width = 2;
  if (height != nullptr)
    *height = 1;
  return Note("GetImageSize", width, height);
}

SPY_EXPORT(SetGain)(unsigned short r, unsigned short g, unsigned short b) {
  return Note("SetGain", int{r}, int{g}, int{b});
}
SPY_EXPORT(GetGain)(int* r, int* g, int* b) {
  Get("GetGain", r);
  *g = 8;
  *b = 9;
  return 1;
}
SPY_EXPORT(SetMirror)(int axis, int on) {
  return Note("SetMirror", axis, on);
}
SPY_EXPORT(GetMirror)(int axis, int* on) {
  *on = 7;
  return Note("GetMirror", axis, on);
}
SPY_EXPORT(SetROI)(int x, int y, int w, int h) {
  return Note("SetROI", x, y, w, h);
}
SPY_EXPORT(SetExposureTime)(unsigned ms) {
  return Note("SetExposureTime", ms);
}
SPY_EXPORT(GetExposureTime)(unsigned* ms) {
  return Get("GetExposureTime", ms);
}
SPY_EXPORT(GetAnalogGain)(unsigned short* v) {
  return Get("GetAnalogGain", v);
}
SPY_EXPORT(GetFPS)(void* v) {
  return Note("GetFPS", v);
}
SPY_EXPORT(GetMaxExposureTime)(unsigned* v) {
  return Get("GetMaxExposureTime", v);
}
SPY_EXPORT(GetMaxExposure)(unsigned* v) {
  if (v != nullptr)
    *v = 40000;
  return Note("GetMaxExposure", v);
}

// The operations that take nothing or one int, or write one value.
#define SPY_NONE(op)  \
  SPY_EXPORT(op)() {  \
    return Note(#op); \
  }
#define SPY_INT(op)       \
  SPY_EXPORT(op)(int v) { \
    return Note(#op, v);  \
  }
#define SPY_GET(op, T)    \
  SPY_EXPORT(op)(T * v) { \
    return Get(#op, v);   \
  }

SPY_NONE(UnInit)
SPY_NONE(Play)
SPY_NONE(Stop)
SPY_INT(SetLongExpPower)
SPY_GET(GrabFrame, unsigned char)
SPY_GET(GetImageDataRGB24, unsigned char)
SPY_GET(GetImageData, unsigned char)
SPY_INT(SetAeState)
SPY_GET(GetAeState, int)
SPY_INT(SetAWBState)
SPY_INT(SetAnalogGain)
SPY_INT(SetSaturation)
SPY_GET(GetSaturation, unsigned char)
SPY_INT(SetColorEnhancement)
SPY_GET(GetColorEnhancement, int)
SPY_INT(SetDataWide)
SPY_GET(GetDataWide, int)
SPY_INT(SetDataDataWide)
SPY_GET(GetDataDataWide, int)
SPY_INT(SetContrast)
SPY_GET(GetContrast, unsigned char)
SPY_INT(SetMonochrome)
SPY_GET(GetMonochrome, int)
SPY_INT(SetFrameSpeed)
SPY_GET(GetFrameSpeed, unsigned char)
SPY_INT(SetLightFrquency)
SPY_GET(GetLightFrquency, unsigned char)
SPY_INT(SetB2RGBMode)
SPY_GET(GetB2RGBMode, unsigned char)
SPY_INT(SetResolution)
SPY_GET(GetResolution, int)
SPY_INT(SetVideoMessage)
SPY_INT(DisplayEnable)
SPY_INT(SaveParameter)
SPY_INT(ReadParameter)
SPY_GET(GetCurrentParameterTeam, unsigned char)
SPY_INT(CancelLongExposure)
SPY_INT(RestartLongExposure)
