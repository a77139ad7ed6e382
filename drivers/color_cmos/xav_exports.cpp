// The exports of QwXav, the colour CMOS driver: the common set under the
// prefix QvXavCCamera, its CaptureFile (with a capture mode), and the eleven
// colour operations.
#include "drivers/color_cmos/color_cmos_model.h"
#include "drivers/color_cmos/qwxav.h"
#include "drivers/color_cmos/xav_driver_model.h"
#include "drivers/common/export_support.h"
#include "platform/export.h"

// Pastes an operation's name onto the prefix: MODEL_EXPORT(Play) becomes QvXavCCameraPlay. It has
// to be defined before the common exports are included.
#define MODEL_EXPORT(op) QvXavCCamera##op

namespace {

// Every operation answers -1 while the driver is not initialised.
constexpr int kNotInit = drivers::kResultFailed;
constexpr int kNotInitStrict = drivers::kResultFailed;
// Bound while the library loads. The model behind it is a static local built on the first call, so
// the initialisation order of the source files does not matter.
const drivers::DriverModel& kModel = drivers::XavDriverModel();

// The controller of this library drives the CMOS model.
drivers::CColorCmosModel& CmosModel(drivers::CCameraController& c) {
  // The cast is unchecked. It holds because the factory in XavDriverModel makes nothing but
  // CColorCmosModel; another model type there would make it undefined behaviour.
  return static_cast<drivers::CColorCmosModel&>(c.Model());
}

}  // namespace

#include "drivers/common/common_exports.inc"

// Goes to the controller itself, unlike the colour operations below, which reach through it to the
// CMOS model.
ORVEX_EXPORT int QvXavCCameraCaptureFile(const char* base_name, int flags, int mode) {
  return WithController(
      kNotInit, [&](CCameraController& c) { return c.CaptureFile(base_name, flags, mode); });
}

ORVEX_EXPORT int QvXavCCameraSetAWBState(int on) {
  return WithController(kNotInit,
                        [&](CCameraController& c) { return CmosModel(c).SetAWBState(on); });
}

ORVEX_EXPORT int QvXavCCameraGetAWBState(int* pending) {
  return WithController(kNotInit,
                        [&](CCameraController& c) { return CmosModel(c).GetAWBState(pending); });
}

ORVEX_EXPORT int QvXavCCameraGetAWBStateResult(int* pending, int* result) {
  return WithController(kNotInit, [&](CCameraController& c) {
    return CmosModel(c).GetAWBStateResult(pending, result);
  });
}

// The WORD parameters limit each gain to 0 to 65535; no further range check is made on the way to
// the sensor controls.
ORVEX_EXPORT int QvXavCCameraSetGain(WORD red, WORD green, WORD blue) {
  return WithController(
      kNotInit, [&](CCameraController& c) { return CmosModel(c).SetGain(red, green, blue); });
}

// The wait for a pending white balance happens inside this call, so a caller on a user interface
// thread can stall.
ORVEX_EXPORT int QvXavCCameraGetGain(int* red, int* green, int* blue) {
  return WithController(
      kNotInit, [&](CCameraController& c) { return CmosModel(c).GetGain(red, green, blue); });
}

// Values outside a byte wrap instead of being clamped: 256 becomes 0, which removes the colour.
ORVEX_EXPORT int QvXavCCameraSetSaturation(int saturation) {
  return WithController(
      kNotInit, [&](CCameraController& c) { return CmosModel(c).SetSaturation(saturation); });
}

ORVEX_EXPORT int QvXavCCameraGetSaturation(BYTE* saturation) {
  return WithController(
      kNotInit, [&](CCameraController& c) { return CmosModel(c).GetSaturation(saturation); });
}

ORVEX_EXPORT int QvXavCCameraSetColorEnhancement(int on) {
  return WithController(kNotInit,
                        [&](CCameraController& c) { return CmosModel(c).SetColorEnhancement(on); });
}

// Hands back the number last set, not a normalised 0 or 1, so callers should test for nonzero.
ORVEX_EXPORT int QvXavCCameraGetColorEnhancement(int* on) {
  return WithController(kNotInit,
                        [&](CCameraController& c) { return CmosModel(c).GetColorEnhancement(on); });
}

// A repeated call with the same value is harmless: the pipeline's saturation is simply derived
// again.
ORVEX_EXPORT int QvXavCCameraSetMonochrome(int on) {
  return WithController(kNotInit,
                        [&](CCameraController& c) { return CmosModel(c).SetMonochrome(on); });
}

ORVEX_EXPORT int QvXavCCameraGetMonochrome(int* on) {
  return WithController(kNotInit,
                        [&](CCameraController& c) { return CmosModel(c).GetMonochrome(on); });
}
