// The exports of QwXomII, the monochrome CCD driver: the common set under the
// prefix QvXomIIBWCamera, its CaptureFile, and the five CCD operations.
#include "drivers/common/export_support.h"
#include "drivers/mono_ccd/mono_ccd_model.h"
#include "drivers/mono_ccd/qwxomii.h"
#include "drivers/mono_ccd/xomii_driver_model.h"
#include "platform/export.h"

#define MODEL_EXPORT(op) QvXomIIBWCamera##op

namespace {

// Most operations answer 2 while the driver is not initialised, the rest -1.
constexpr int kNotInit = drivers::kResultNotInitialisedXomII;
constexpr int kNotInitStrict = drivers::kResultFailed;
const drivers::DriverModel& kModel = drivers::XomIIDriverModel();

// The controller of this library drives the CCD model.
drivers::CMonoCcdModel& CcdModel(drivers::CCameraController& c) {
  return static_cast<drivers::CMonoCcdModel&>(c.Model());
}

}  // namespace

#include "drivers/common/common_exports.inc"

ORVEX_EXPORT int QvXomIIBWCameraCaptureFile(const char* base_name, int flags) {
  return WithController(kNotInit,
                        [&](CCameraController& c) { return c.CaptureFile(base_name, flags, 0); });
}

ORVEX_EXPORT int QvXomIIBWCameraSetBlackLevel(int level) {
  return WithController(kNotInitStrict,
                        [&](CCameraController& c) { return CcdModel(c).SetBlackLevel(level); });
}

ORVEX_EXPORT int QvXomIIBWCameraGetBlackLevel(int* level) {
  return WithController(kNotInitStrict,
                        [&](CCameraController& c) { return CcdModel(c).GetBlackLevel(level); });
}

ORVEX_EXPORT int QvXomIIBWCameraSetDataWide(int wide) {
  return WithController(kNotInitStrict,
                        [&](CCameraController& c) { return CcdModel(c).SetDataWide(wide); });
}

ORVEX_EXPORT int QvXomIIBWCameraGetDataWide(int* wide) {
  return WithController(kNotInitStrict,
                        [&](CCameraController& c) { return CcdModel(c).GetDataWide(wide); });
}

ORVEX_EXPORT int QvXomIIBWCameraRestartLongExposure(int restart) {
  return WithController(kNotInitStrict, [&](CCameraController& c) {
    return CcdModel(c).RestartLongExposure(c, restart);
  });
}
