/*
 * Adapts the colour CMOS camera to the shared camera model. Raw samples pass the hot pixel
 * correction before they are decoded, and the decoded 24-bit image passes the border repair. The
 * colour operations keep saturation, enhancement and monochrome as separate settings and derive
 * from them the one saturation the pipeline applies. Teams copy the settings to the registry and
 * back, and a capture in another mode must be ended by LeaveCaptureMode, which restores the live
 * mode and exposure.
 */
#include "drivers/color_cmos/color_cmos_model.h"

#include <cstring>
#include <string>
#include <utility>

#include "drivers/color_cmos/cmos_device.h"
#include "drivers/color_cmos/cmos_team.h"
#include "drivers/common/camera_controller.h"
#include "drivers/common/camera_device.h"
#include "drivers/common/capture_file_type.h"
#include "drivers/common/image_file_writer.h"
#include "platform/clock.h"

namespace drivers {
namespace {

// The region of interest of mode 4.
constexpr int kRoiX = 360, kRoiY = 272, kRoiWidth = 640, kRoiHeight = 480;
// The API's gain is the device code less this.
constexpr int kGainOffset = 15;
constexpr int kNeutralSaturation = 128;
// 64 units of 1/64, a gain of 1.0.
constexpr int kNeutralGain = 64;
constexpr int kWhiteBalanceWaits = 10;
constexpr std::uint64_t kWhiteBalanceWaitMs = 100;

}  // namespace

CColorCmosModel::CColorCmosModel() : CColorCmosModel(&Device::Make<CCmosDevice>) {}

CColorCmosModel::CColorCmosModel(Device::Factory factory) : device_(factory) {}

CColorCmosModel::~CColorCmosModel() = default;

CCameraDevice* CColorCmosModel::CreateDevice() {
  return device_.Create();
}

void CColorCmosModel::DestroyDevice() {
  device_.Destroy();
}

void CColorCmosModel::PrepareDevice() {
  device_.Sensor().SetRoi(kRoiX, kRoiY, kRoiWidth, kRoiHeight);
}

void CColorCmosModel::OnOpened() {
  // The hot pixels are found on the first frame.
  dead_pixel_request_ = 1;
}

std::size_t CColorCmosModel::ImageDataBytes(int, int, int) const {
  // The raw Bayer samples, one byte each.
  return static_cast<std::size_t>(device_->GetRawWidth()) * device_->GetRawHeight();
}

void CColorCmosModel::PrepareSamples(std::span<std::uint8_t> samples, int, int, int) {
  const int rw = device_->GetRawWidth();
  const int rh = device_->GetRawHeight();
  // Detection runs once per request, and its list then serves the following frames. Opening the
  // camera and switching modes for a capture raise the request, since the listed positions hold
  // for one frame size.
  if (dead_pixel_request_ != 0) {
    // After an overflow the capped list stands until the next request: a
    // scene that bright would overflow again on every frame.
    correction_.DetectDeadPixels(rw, rh, samples, dead_pixels_);
    dead_pixel_request_ = 0;
  }
  if (dead_pixels_.Count() > 0)
    correction_.CorrectDeadPixels(rw, rh, samples, dead_pixels_);
}

void CColorCmosModel::FinishOutput(std::span<std::uint8_t> output, int width, int height) {
  RepairBorders(output, width, height);
}

// The demosaic leaves the outermost pixels without full neighbourhoods: the
// three columns at each side and three rows at top and bottom copy their
// nearest inner neighbour.
void CColorCmosModel::RepairBorders(std::span<std::uint8_t> output, int width, int height) {
  // At 8 pixels the source columns 3 and 4 are still two separate inner columns. A smaller image
  // stays unrepaired.
  if (width < 8 || height < 8)
    return;
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 3;
  if (output.size() < row_bytes * height)
    return;
  std::uint8_t* frame = output.data();
  // Row 0 can be left out because rows 0 to 2 are overwritten below. Rows 3 and height - 4 need
  // their sides repaired before they are copied, or the corners would carry the faulty pixels
  // outward.
  for (int y = 1; y < height; ++y) {
    std::uint8_t* row = frame + y * row_bytes;
    for (int x = 0; x < 3; ++x)
      std::memcpy(row + x * 3, row + 3 * 3, 3);
    for (int x = width - 3; x < width; ++x)
      std::memcpy(row + x * 3, row + (width - 4) * 3, 3);
  }
  auto copy_row = [&](int to, int from) {
    std::memcpy(frame + to * row_bytes, frame + from * row_bytes, row_bytes);
  };
  // The order matters: row 3 moves outward one step at a time, to 2, 1 and then 0, so each copy
  // reads a row that is already repaired.
  copy_row(2, 3);
  copy_row(1, 2);
  copy_row(0, 1);
  copy_row(height - 3, height - 4);
  copy_row(height - 2, height - 3);
  copy_row(height - 1, height - 2);
}

void CColorCmosModel::StepAutoExposure(int target, std::span<const std::uint8_t> samples, int) {
  auto_exposure_.Step(*device_, target, samples);
}

void CColorCmosModel::SetExposureRows(std::uint32_t rows) {
  // Sending the same exposure again would restart the camera's settling.
  if (rows != device_->GetExposure())
    device_->SetExposure(rows);
}

int CColorCmosModel::GainCode(int gain) const {
  // Gain 1 gives code 16 and gain 240 gives 255; above that the mask wraps the code round to 0.
  return (gain + kGainOffset) & 0xFF;
}

int CColorCmosModel::GainFromCode(int code) const {
  // Code 40 gives gain 25. Codes up to 15 have no gain of their own and read as 1, the lowest.
  return code > kGainOffset ? code - kGainOffset : 1;
}

TeamSaveResult CColorCmosModel::SaveTeam(CRegistryKey& key, int team, int ae_state,
                                         std::uint8_t ae_target) {
  const CCameraDevice& d = *device_;
  CmosTeam values;
  int red = kNeutralGain, green = kNeutralGain, blue = kNeutralGain;
  device_.Sensor().GetGains(&red, &green, &blue);
  values.r_gain = red;
  values.g_gain = green;
  values.b_gain = blue;
  values.gamma = d.GetGamma();
  values.contrast = d.GetContrast();
  values.saturation = saturation_;
  values.horz = d.GetHorizontalMirror() ? 1 : 0;
  values.vert = d.GetVerticalMirror() ? 1 : 0;
  values.analog_gain = d.GetAnalogGain();
  values.exposure = static_cast<int>(d.GetExposure());
  values.row_time = d.GetRowTime();
  values.frame_speed = d.GetFrameSpeed();
  values.ae_target = ae_target;
  values.ae_state = ae_state;
  values.mono = monochrome_;
  values.enhance = color_enhancement_;
  values.mode_subsample = subsample_mode_;
  return SaveCmosTeam(key, team, values);
}

std::optional<AutoExposureTeamValues> CColorCmosModel::ReadTeam(CRegistryKey& key, int team) {
  const std::optional<CmosTeam> values = ReadCmosTeam(key, team);
  if (!values)
    return std::nullopt;
  CCameraDevice& d = *device_;
  // A gain missing from the team keeps the channel's current gain.
  int red = kNeutralGain, green = kNeutralGain, blue = kNeutralGain;
  device_.Sensor().GetGains(&red, &green, &blue);
  device_.Sensor().SetGains(values->r_gain.value_or(red), values->g_gain.value_or(green),
                            values->b_gain.value_or(blue));
  if (values->gamma)
    d.SetGamma(*values->gamma);
  if (values->contrast)
    d.SetContrast(*values->contrast);
  if (values->saturation) {
    saturation_ = static_cast<std::uint8_t>(*values->saturation & 0xFF);
    device_.Sensor().SetSaturation(saturation_);
    // Provisional: the enhancement and monochrome checks further down replace it with 128 or 0
    // where they apply, so they must stay after it.
    device_.Sensor().SetPipelineSaturation(saturation_);
  }
  if (values->horz)
    d.SetHorizontalMirror(*values->horz != 0);
  if (values->vert)
    d.SetVerticalMirror(*values->vert != 0);
  // Set ahead of the exposure, because the rows are rescaled with the row time the device reports
  // at that moment.
  if (values->frame_speed)
    d.SetFrameSpeed(*values->frame_speed);
  if (values->analog_gain)
    d.SetAnalogGain(*values->analog_gain);
  if (values->exposure) {
    // The stored exposure time survives another mode or speed. Without the
    // row time it was saved at, the rows are taken as they are rather than
    // as rows of no time at all.
    auto rows = static_cast<std::uint32_t>(*values->exposure);
    if (values->row_time && *values->row_time > 0.0)
      rows = RescaleExposureRows(rows, *values->row_time, d.GetRowTime());
    d.SetExposure(rows);
  }
  if (values->mono)
    monochrome_ = *values->mono;
  if (values->enhance)
    color_enhancement_ = *values->enhance;
  if (color_enhancement_ == 0)
    device_.Sensor().SetPipelineSaturation(kNeutralSaturation);
  // Comes last so that monochrome wins over the neutral value for enhancement switched off.
  if (monochrome_ != 0)
    device_.Sensor().SetPipelineSaturation(0);
  if (values->mode_subsample) {
    subsample_mode_ = static_cast<std::uint8_t>(*values->mode_subsample & 0xFF);
    device_.Sensor().SetSubsample(subsample_mode_);
  }
  // These two are returned unapplied, and one missing from the team stays empty.
  return AutoExposureTeamValues{values->ae_state, values->ae_target};
}

void CColorCmosModel::EnterCaptureMode(int capture_mode, int live_mode) {
  rows_before_capture_ = device_->GetExposure();
  // Only the low byte of the capture mode is compared: 0x102 counts as live mode 2, and then
  // nothing is switched.
  capture_switched_ = (capture_mode & 0xFF) != live_mode;
  if (!capture_switched_)
    return;
  // The hot pixels are found again at the capture size. The flat field is
  // not: the captured scene is no evenly lit reference, so the table made for
  // the live mode stays (and is not applied to the other size).
  dead_pixel_request_ = 1;
  // Must be worked out before SetMode, while the row count and the row time still belong to the
  // same mode.
  const double exposure_us = static_cast<double>(rows_before_capture_) * device_->GetRowTime();
  device_->SetMode(capture_mode);
  const double row_time = device_->GetRowTime();
  // Keeps the exposure time and rounds up to whole rows: 1000 rows of 30 us are 30000 us, and at
  // 70 us per row (70 + 30000 - 1) / 70 = 429.6 is cut to 429, where plain division would give
  // 428.
  device_->SetExposure(static_cast<std::uint32_t>((row_time + exposure_us - 1.0) / row_time));
}

void CColorCmosModel::LeaveCaptureMode(int live_mode) {
  // A capture in the live mode changed nothing, so there is nothing to restore. The flag cleared
  // below makes a second call do nothing as well.
  if (!capture_switched_)
    return;
  dead_pixel_request_ = 1;
  device_->SetMode(live_mode);
  // The saved row count is restored as it was; converting the time back could drift through
  // rounding.
  device_->SetExposure(rows_before_capture_);
  capture_switched_ = false;
}

bool CColorCmosModel::WritePictureFiles(const std::string& base, int flags,
                                        std::span<std::uint8_t> output, int width, int height,
                                        int) {
  // The flags can be combined. A failed file does not stop the others but turns the result false;
  // with none of the three flags set the result is true.
  bool ok = true;
  const auto frame = output.first(static_cast<std::size_t>(width) * height * 3);
  if (flags & CAPTURE_FILE_JPG)
    ok &= WriteJpegFile(base + ".jpg", frame, width, height);
  if (flags & CAPTURE_FILE_BMP)
    ok &= WriteBmpFile(base + ".bmp", frame, width, height);
  if (flags & CAPTURE_FILE_TIF)
    ok &= WriteTiff24File(base + ".tif", frame, width, height);
  return ok;
}

// Returns from the operation that uses it, so it must stand before the first use of device_ and
// only in methods with a result code.
#define REQUIRE_DEVICE() \
  if (!device_)          \
  return kResultFailed

int CColorCmosModel::SetAWBState(int on) {
  REQUIRE_DEVICE();
  device_.Sensor().SetWhiteBalanceRequest(on != 0);
  return kResultDone;
}

int CColorCmosModel::GetAWBState(int* pending) {
  REQUIRE_DEVICE();
  if (pending != nullptr)
    *pending = device_.Sensor().GetWhiteBalanceRequest() ? 1 : 0;
  return kResultDone;
}

int CColorCmosModel::GetAWBStateResult(int* pending, int* result) {
  REQUIRE_DEVICE();
  if (pending != nullptr)
    *pending = awb_request_;
  if (result != nullptr)
    *result = awb_result_;
  return kResultDone;
}

int CColorCmosModel::SetGain(WORD red, WORD green, WORD blue) {
  REQUIRE_DEVICE();
  device_.Sensor().SetGains(red, green, blue);
  return kResultDone;
}

int CColorCmosModel::GetGain(int* red, int* green, int* blue) {
  REQUIRE_DEVICE();
  // A white balance in progress changes the gains: wait a little for it.
  for (int i = 0; i < kWhiteBalanceWaits && device_.Sensor().GetWhiteBalanceRequest(); ++i) {
    platform::CurrentClock().SleepMs(kWhiteBalanceWaitMs);
  }
  // The gains are read even if the balance is still pending after ten waits of 100 ms, so they may
  // change again afterwards.
  int r = 0, g = 0, b = 0;
  device_.Sensor().GetGains(&r, &g, &b);
  if (red != nullptr)
    *red = r;
  if (green != nullptr)
    *green = g;
  if (blue != nullptr)
    *blue = b;
  return kResultDone;
}

// Monochrome comes first and gives 0, then enhancement gives the stored saturation, and with both
// off the pipeline gets 128.
void CColorCmosModel::ApplyPipelineSaturation() {
  if (monochrome_ != 0) {
    device_.Sensor().SetPipelineSaturation(0);
  } else {
    device_.Sensor().SetPipelineSaturation(color_enhancement_ != 0 ? saturation_.load()
                                                                   : kNeutralSaturation);
  }
}

int CColorCmosModel::SetSaturation(int saturation) {
  REQUIRE_DEVICE();
  // Only the low byte counts: 300 is stored as 44. The value is kept and sent as the stored
  // saturation in any case, but reaches the pipeline at once only with enhancement on and
  // monochrome off.
  saturation_ = static_cast<std::uint8_t>(saturation & 0xFF);
  device_.Sensor().SetSaturation(saturation_);
  if (color_enhancement_ != 0 && monochrome_ == 0)
    device_.Sensor().SetPipelineSaturation(saturation_);
  return kResultDone;
}

int CColorCmosModel::GetSaturation(BYTE* saturation) {
  REQUIRE_DEVICE();
  if (saturation != nullptr)
    *saturation = saturation_;
  return kResultDone;
}

int CColorCmosModel::SetColorEnhancement(int on) {
  REQUIRE_DEVICE();
  color_enhancement_ = on;
  // Under monochrome the new setting is only remembered; SetMonochrome(0) applies it later.
  if (monochrome_ == 0)
    ApplyPipelineSaturation();
  return kResultDone;
}

int CColorCmosModel::GetColorEnhancement(int* on) {
  REQUIRE_DEVICE();
  if (on != nullptr)
    *on = color_enhancement_;
  return kResultDone;
}

int CColorCmosModel::SetMonochrome(int on) {
  REQUIRE_DEVICE();
  monochrome_ = on;
  // Switching monochrome off brings back the stored saturation, or the neutral one without
  // enhancement, so no earlier pipeline value has to be saved.
  ApplyPipelineSaturation();
  return kResultDone;
}

int CColorCmosModel::GetMonochrome(int* on) {
  REQUIRE_DEVICE();
  if (on != nullptr)
    *on = monochrome_;
  return kResultDone;
}

#undef REQUIRE_DEVICE

}  // namespace drivers
