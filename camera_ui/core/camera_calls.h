// The camera library calls of the USB camera windows, behind one interface:
// the program reaches libQvVCamera.so through QvVCameraCalls; tests put in a
// fake that plays any camera model, which is the only way to reach the models
// that have no driver here. Results are the library's own (1 = done); an
// out-parameter is written only when the call succeeded, as the library does.
//
// The grab thread calls GrabFrame and GetExposureTime, the display thread
// Decode, the UI thread everything else, all at once; an implementation is
// safe to call from those three threads.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/messages.h"

namespace camera_ui {

struct CameraIdentity {
  int id = -1;
  const char* name = "";
};

class CameraCalls {
 public:
  virtual ~CameraCalls() = default;

  // --- identity
  virtual CameraIdentity GetCameraID() = 0;
  // Bayer layout of the raw frames: 0 RGGB, 1 GBRG, 2 GRBG, 3 BGGR, 4 none.
  virtual std::uint8_t DecodeType() = 0;
  // Fills a resolution combo box of the capture settings.
  virtual int Registerpixel(HWND combo_box) = 0;

  // --- lifecycle and frames
  virtual int Init(std::uint8_t mode, HWND display, HWND notify) = 0;
  virtual int UnInit() = 0;
  virtual int GrabFrame(std::span<std::uint8_t> raw) = 0;
  // Works on the raw frame in place.
  virtual int Decode(std::span<std::uint8_t> raw, std::span<std::uint8_t> rgb24, int width,
                     int height) = 0;
  virtual int CaptureFile(const char* base_name, int flags, int resolution) = 0;
  virtual int GetImageSize(int& width, int& height) = 0;
  virtual int Save(unsigned type, const char* path, std::span<const std::uint8_t> pixels, int width,
                   int height) = 0;

  // --- exposure and gain
  virtual int SetAeState(int on) = 0;
  virtual int GetAeState(int& on) = 0;
  virtual int SetAWBState(int on) = 0;
  virtual int SetAeTarget(int target) = 0;
  virtual int GetAeTarget(std::uint8_t& target) = 0;
  virtual int SetExposureTime(unsigned ms) = 0;
  virtual int GetExposureTime(unsigned& ms) = 0;
  virtual int GetRowTime(int& microseconds) = 0;
  virtual unsigned GetMaxExposureTime() = 0;
  virtual int ReStartLongExpTime(int restart) = 0;
  virtual int SetAnalogGain(int gain) = 0;
  virtual int GetAnalogGain(std::uint16_t& gain) = 0;
  virtual int SetGain(std::uint16_t red, std::uint16_t green, std::uint16_t blue) = 0;
  virtual int GetGain(int& red, int& green, int& blue) = 0;

  // --- picture
  virtual int SetGamma(int gamma) = 0;
  virtual int GetGamma(std::uint8_t& gamma) = 0;
  virtual int SetContrast(int contrast) = 0;
  virtual int GetContrast(std::uint8_t& contrast) = 0;
  virtual int SetSaturation(int saturation) = 0;
  virtual int GetSaturation(std::uint8_t& saturation) = 0;
  virtual int SetColorEnhancement(int on) = 0;
  virtual int GetColorEnhancement(int& on) = 0;
  virtual int SetMonochrome(int on) = 0;
  virtual int GetMonochrome(int& on) = 0;
  virtual int SetMirror(int axis, int on) = 0;
  virtual int GetMirror(int axis, int& on) = 0;
  virtual int SetDataWide(int wide) = 0;

  // --- speed, light and modes
  virtual int SetFrameSpeed(int speed) = 0;
  virtual int GetFrameSpeed(std::uint8_t& speed) = 0;
  virtual int SetSpeedMode(int mode) = 0;
  virtual int GetSpeedMode(std::uint8_t& mode) = 0;
  virtual int SetLightFrquency(int frequency) = 0;
  virtual int GetLightFrquency(std::uint8_t& frequency) = 0;
  virtual int SetB2RGBMode(int mode) = 0;
  virtual int GetB2RGBMode(std::uint8_t& mode) = 0;

  // --- parameter teams
  virtual int SaveParameter(int team) = 0;
  virtual int ReadParameter(int team) = 0;
  virtual int GetCurrentParameterTeam(std::uint8_t& team) = 0;
};

// The calls of libQvVCamera.so.
std::unique_ptr<CameraCalls> MakeQvVCameraCalls();

}  // namespace camera_ui
