/*
 * Forwards the CameraCalls interface to the QvVCamera driver functions, so callers hold a
 * CameraCalls object and need not know which driver answers. Arguments are only reshaped on the
 * way: references become pointers and spans become bare data pointers. Driver results come back
 * unchanged, and nothing is cached, locked or range-checked here, so buffer sizes, value ranges
 * and call order stay with the caller.
 */
#include <cstdint>

#include "camera_api/qvvcamera.h"
#include "camera_ui/core/camera_calls.h"

namespace camera_ui {
namespace {

// Keeps no state and no device handle, so all instances reach the same driver functions; creating
// a second object does not by itself select another camera.
class QvVCameraCalls final : public CameraCalls {
 public:
  CameraIdentity GetCameraID() override {
    const CameraIdInfo info = QvVCameraGetCameraID();
    // A null name from the driver becomes an empty string, so the identity can be built without
    // reading through a null pointer.
    return {info.id, info.name != nullptr ? info.name : ""};
  }
  std::uint8_t DecodeType() override { return QvVCameraDecodeType(); }
  int Registerpixel(HWND combo_box) override { return QvVCamera_Registerpixel(combo_box); }

  int Init(std::uint8_t mode, HWND display, HWND notify) override {
    return QvVCameraInit(mode, display, notify);
  }
  int UnInit() override { return QvVCameraUnInit(); }
  // The span's length is lost here: raw must already have room for the whole frame the driver
  // writes, as PreviewBufferBytes arranges for the preview.
  int GrabFrame(std::span<std::uint8_t> raw) override { return QvVCameraGrabFrame(raw.data()); }
  // Width and height are the only sizes the driver receives, so both buffers must fit them before
  // the call.
  int Decode(std::span<std::uint8_t> raw, std::span<std::uint8_t> rgb24, int width,
             int height) override {
    return QvVCameraDecode(raw.data(), rgb24.data(), width, height);
  }
  int CaptureFile(const char* base_name, int flags, int resolution) override {
    return QvVCameraCaptureFile(base_name, flags, resolution);
  }
  int GetImageSize(int& width, int& height) override {
    return QvVCameraGetImageSize(&width, &height);
  }
  int Save(unsigned type, const char* path, std::span<const std::uint8_t> pixels, int width,
           int height) override {
    return QvVCameraSave(type, path, pixels.data(), width, height);
  }

  int SetAeState(int on) override { return QvVCameraSetAeState(on); }
  int GetAeState(int& on) override { return QvVCameraGetAeState(&on); }
  int SetAWBState(int on) override { return QvVCameraSetAWBState(on); }
  int SetAeTarget(int target) override { return QvVCameraSetAeTarget(target); }
  int GetAeTarget(std::uint8_t& target) override { return QvVCameraGetAeTarget(&target); }
  int SetExposureTime(unsigned ms) override { return QvVCameraSetExposureTime(ms); }
  int GetExposureTime(unsigned& ms) override { return QvVCameraGetExposureTime(&ms); }
  int GetRowTime(int& microseconds) override { return QvVCameraGetRowTime(&microseconds); }
  unsigned GetMaxExposureTime() override { return QvVCameraGetMaxExposureTime(); }
  // PreviewPipeline restarts the exposure while GrabFrame may still be waiting on another thread;
  // a lock shared by the two would block the very call that ends the wait.
  int ReStartLongExpTime(int restart) override { return QvVCameraReStartLongExpTime(restart); }
  int SetAnalogGain(int gain) override { return QvVCameraSetAnalogGain(gain); }
  int GetAnalogGain(std::uint16_t& gain) override { return QvVCameraGetAnalogGain(&gain); }
  int SetGain(std::uint16_t red, std::uint16_t green, std::uint16_t blue) override {
    return QvVCameraSetGain(red, green, blue);
  }
  int GetGain(int& red, int& green, int& blue) override {
    return QvVCameraGetGain(&red, &green, &blue);
  }

  // The picture setters take register values, not slider positions: a contrast slider at 5 has to
  // arrive as 4 * 5 + 20 = 40.
  int SetGamma(int gamma) override { return QvVCameraSetGamma(gamma); }
  int GetGamma(std::uint8_t& gamma) override { return QvVCameraGetGamma(&gamma); }
  int SetContrast(int contrast) override { return QvVCameraSetContrast(contrast); }
  int GetContrast(std::uint8_t& contrast) override { return QvVCameraGetContrast(&contrast); }
  int SetSaturation(int saturation) override { return QvVCameraSetSaturation(saturation); }
  int GetSaturation(std::uint8_t& saturation) override {
    return QvVCameraGetSaturation(&saturation);
  }
  int SetColorEnhancement(int on) override { return QvVCameraSetColorEnhancement(on); }
  int GetColorEnhancement(int& on) override { return QvVCameraGetColorEnhancement(&on); }
  int SetMonochrome(int on) override { return QvVCameraSetMonochrome(on); }
  int GetMonochrome(int& on) override { return QvVCameraGetMonochrome(&on); }
  int SetMirror(int axis, int on) override { return QvVCameraSetMirror(axis, on); }
  int GetMirror(int axis, int& on) override { return QvVCameraGetMirror(axis, &on); }
  int SetDataWide(int wide) override { return QvVCameraSetDataWide(wide); }

  int SetFrameSpeed(int speed) override { return QvVCameraSetFrameSpeed(speed); }
  int GetFrameSpeed(std::uint8_t& speed) override { return QvVCameraGetFrameSpeed(&speed); }
  int SetSpeedMode(int mode) override { return QvVCameraSetSpeedMode(mode); }
  int GetSpeedMode(std::uint8_t& mode) override { return QvVCameraGetSpeedMode(&mode); }
  int SetLightFrquency(int frequency) override { return QvVCameraSetLightFrquency(frequency); }
  int GetLightFrquency(std::uint8_t& frequency) override {
    return QvVCameraGetLightFrquency(&frequency);
  }
  int SetB2RGBMode(int mode) override { return QvVCameraSetB2RGBMode(mode); }
  int GetB2RGBMode(std::uint8_t& mode) override { return QvVCameraGetB2RGBMode(&mode); }

  int SaveParameter(int team) override { return QvVCameraSaveParameter(team); }
  int ReadParameter(int team) override { return QvVCameraReadParameter(team); }
  int GetCurrentParameterTeam(std::uint8_t& team) override {
    return QvVCameraGetCurrentParameterTeam(&team);
  }
};

}  // namespace

// The class is local to this file, so other code obtains it here and owns the result. No driver
// call is made yet, and the class does not call UnInit on destruction, so the owner pairs Init
// with UnInit.
std::unique_ptr<CameraCalls> MakeQvVCameraCalls() {
  return std::make_unique<QvVCameraCalls>();
}

}  // namespace camera_ui
