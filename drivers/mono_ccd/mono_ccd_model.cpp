/*
 * Adapts the camera device to the monochrome CCD: it prepares raw samples, writes pictures, stores
 * parameter teams and handles stopping during long exposures. General settings go to the device
 * itself, CCD-only ones through its Sensor() interface. The stop logic rests on two shared values,
 * the row count noted at the last frame and a flag telling whether a frame has arrived since the
 * exposure was last set through the model or cut short. OnStopping and OnStopped work as a pair,
 * the second undoing what the first changed.
 */
#include "drivers/mono_ccd/mono_ccd_model.h"

#include <algorithm>
#include <string>
#include <utility>

#include "drivers/common/camera_controller.h"
#include "drivers/common/camera_device.h"
#include "drivers/common/capture_file_type.h"
#include "drivers/common/image_file_writer.h"
#include "drivers/mono_ccd/ccd_device.h"
#include "drivers/mono_ccd/ccd_team.h"
#include "platform/clock.h"

namespace drivers {
namespace {

constexpr double kLongExposureUs = 3000000.0;
constexpr std::uint64_t kRestartPauseMs = 50;

}  // namespace

CMonoCcdModel::CMonoCcdModel() : CMonoCcdModel(&Device::Make<CCcdDevice>) {}

CMonoCcdModel::CMonoCcdModel(Device::Factory factory) : device_(factory) {}

CMonoCcdModel::~CMonoCcdModel() = default;

CCameraDevice* CMonoCcdModel::CreateDevice() {
  return device_.Create();
}

void CMonoCcdModel::DestroyDevice() {
  device_.Destroy();
}

// Gives the long-exposure test a row count to work with before any frame has arrived.
void CMonoCcdModel::OnOpened() {
  last_exposure_rows_ = device_->GetExposure();
}

int CMonoCcdModel::SampleBytes() const {
  return device_.Sensor().GetDataWidth();
}

std::size_t CMonoCcdModel::ImageDataBytes(int output_width, int output_height,
                                          int sample_bytes) const {
  return static_cast<std::size_t>(output_width) * output_height * sample_bytes;
}

void CMonoCcdModel::OnFrameGrabbed() {
  frame_seen_ = 1;
  last_exposure_rows_ = device_->GetExposure();
}

// Without a frame since the flag was cleared, the exposure counts as long whatever its length.
// Otherwise the limit is 3 seconds, exclusive: at a row time of 50 microseconds, 60000 rows are
// not long and 60001 are.
bool CMonoCcdModel::ExposureIsLong() const {
  const double exposure_us = static_cast<double>(last_exposure_rows_) * device_->GetRowTime();
  return exposure_us > kLongExposureUs || frame_seen_ == 0;
}

void CMonoCcdModel::OnStopping() {
  // A long exposure is cut short so that the grab thread's read returns now;
  // the exposure is put back for the next start.
  rows_before_stop_ = device_->GetExposure();
  // The decision is stored because a frame arriving during the stop would change the inputs of the
  // test, and OnStopped must undo exactly what was done here. The rows are read before the
  // exposure drops to 1, or that 1 would be restored.
  cut_exposure_ = ExposureIsLong();
  if (cut_exposure_) {
    device_->SetExposure(1);
    device_.Sensor().AbortExposure();
  }
}

void CMonoCcdModel::OnStopped() {
  if (!cut_exposure_)
    return;
  device_->SetExposure(rows_before_stop_);
  // No frame has been seen at the restored exposure yet, so another stop before the next frame
  // cuts the exposure again.
  frame_seen_ = 0;
  cut_exposure_ = false;
}

void CMonoCcdModel::PrepareSamples(std::span<std::uint8_t> samples, int sample_bytes, int width,
                                   int height) {
  // Binning comes first and sees the samples in the camera's byte order. The swap then covers only
  // width x height samples, capped by what the buffer holds: bytes 0x12 0x34 become 0x34 0x12,
  // which a little-endian host reads as 0x1234.
  device_.Sensor().Bin(samples, sample_bytes);
  if (sample_bytes != 2)
    return;
  // The camera sends big-endian samples.
  const std::size_t count = std::min(static_cast<std::size_t>(width) * height, samples.size() / 2);
  for (std::size_t i = 0; i < count; ++i)
    std::swap(samples[2 * i], samples[2 * i + 1]);
}

void CMonoCcdModel::StepAutoExposure(int target, std::span<const std::uint8_t> samples,
                                     int sample_bytes) {
  auto_exposure_.Step(*device_, target, samples, sample_bytes);
}

void CMonoCcdModel::FinishLiveFrame(std::span<std::uint8_t> output, int sample_bytes, int width,
                                    int height) {
  // The live picture shows 8 bits of each 16-bit sample.
  if (sample_bytes == 2)
    device_.Sensor().ReduceTo24Bit(output, width, height);
}

void CMonoCcdModel::OnAutoExposureOn() {
  // The automatic exposure folds the gain back to this reference.
  device_->SetAnalogGain(CCcdAutoExposure::kCcdReferenceGain);
  // The gain is read back, so the reference is the value the device reports and not the one
  // requested.
  auto_exposure_.SetReferenceGain(device_->GetAnalogGain());
}

void CMonoCcdModel::SetExposureRows(std::uint32_t rows) {
  device_->SetExposure(rows);
  // The noted row count still belongs to the old exposure. Clearing the flag makes a stop before
  // the next frame count as long, so a wait at the new exposure is cut short.
  frame_seen_ = 0;
}

TeamSaveResult CMonoCcdModel::SaveTeam(CRegistryKey& key, int team, int ae_state,
                                       std::uint8_t ae_target) {
  // The device must already exist here, as in ReadTeam: neither method checks for it, unlike the
  // black level and data width calls below.
  const CCameraDevice& d = *device_;
  CcdTeam values;
  values.gamma = d.GetGamma();
  values.contrast = d.GetContrast();
  values.horz = d.GetHorizontalMirror() ? 1 : 0;
  values.vert = d.GetVerticalMirror() ? 1 : 0;
  values.analog_gain = d.GetAnalogGain();
  values.exposure = static_cast<int>(d.GetExposure());
  values.frame_speed = d.GetFrameSpeed();
  values.data_wide = device_.Sensor().GetDataWidth();
  values.black_level = device_.Sensor().GetBlackLevel();
  values.ae_target = ae_target;
  values.ae_state = ae_state;
  return SaveCcdTeam(key, team, values);
}

std::optional<AutoExposureTeamValues> CMonoCcdModel::ReadTeam(CRegistryKey& key, int team) {
  const std::optional<CcdTeam> values = ReadCcdTeam(key, team);
  if (!values)
    return std::nullopt;
  // Values absent from the team leave the device's current settings untouched. The automatic
  // exposure state and target are not applied here but handed back to the caller.
  CCameraDevice& d = *device_;
  if (values->gamma)
    d.SetGamma(*values->gamma);
  if (values->contrast)
    d.SetContrast(*values->contrast);
  if (values->horz)
    d.SetHorizontalMirror(*values->horz != 0);
  if (values->vert)
    d.SetVerticalMirror(*values->vert != 0);
  if (values->frame_speed)
    d.SetFrameSpeed(*values->frame_speed);
  if (values->analog_gain)
    d.SetAnalogGain(*values->analog_gain);
  if (values->data_wide)
    device_.Sensor().SetDataWidth(*values->data_wide);
  if (values->black_level)
    device_.Sensor().SetBlackLevel(*values->black_level);
  if (values->exposure) {
    d.SetExposure(static_cast<std::uint32_t>(*values->exposure));
    // The long-exposure test uses the loaded row count at once, without waiting for a frame to
    // note it.
    last_exposure_rows_ = static_cast<std::uint32_t>(*values->exposure);
  }
  return AutoExposureTeamValues{values->ae_state, values->ae_target};
}

bool CMonoCcdModel::WritePictureFiles(const std::string& base, int flags,
                                      std::span<std::uint8_t> output, int width, int height,
                                      int sample_bytes) {
  // A failed write makes the result false but does not keep the remaining formats from being
  // written.
  bool ok = true;
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  const bool wide = sample_bytes == 2;
  // The TIFF keeps all 16 bits; the other formats hold 8.
  if (flags & CAPTURE_FILE_TIF) {
    ok &= wide ? WriteTiff48File(base + ".tif", output.first(pixels * 6), width, height)
               : WriteTiff24File(base + ".tif", output.first(pixels * 3), width, height);
  }
  // The reduction overwrites the output in place, so the 48-bit TIFF has to be written before it.
  // At 1360 x 1024 the frame shrinks from 8355840 to 4177920 bytes, and the caller's buffer stays
  // reduced afterwards.
  if (wide)
    device_.Sensor().ReduceTo24Bit(output, width, height);
  const auto frame = output.first(pixels * 3);
  if (flags & CAPTURE_FILE_JPG)
    ok &= WriteJpegFile(base + ".jpg", frame, width, height);
  if (flags & CAPTURE_FILE_BMP)
    ok &= WriteBmpFile(base + ".bmp", frame, width, height);
  return ok;
}

int CMonoCcdModel::SetBlackLevel(int level) {
  if (!device_)
    return kResultFailed;
  device_.Sensor().SetBlackLevel(level);
  return kResultDone;
}

int CMonoCcdModel::GetBlackLevel(int* level) {
  if (!device_)
    return kResultFailed;
  // A null pointer is accepted: the call then only tells whether a device exists.
  if (level != nullptr)
    *level = device_.Sensor().GetBlackLevel();
  return kResultDone;
}

int CMonoCcdModel::SetDataWide(int wide) {
  if (!device_)
    return kResultFailed;
  // The argument is a flag, not a byte count: 0 selects one byte per sample and any other value
  // two. GetDataWide maps the width back to 0 or 1.
  device_.Sensor().SetDataWidth(wide != 0 ? 2 : 1);
  return kResultDone;
}

int CMonoCcdModel::GetDataWide(int* wide) {
  if (!device_)
    return kResultFailed;
  if (wide != nullptr)
    *wide = device_.Sensor().GetDataWidth() == 2 ? 1 : 0;
  return kResultDone;
}

int CMonoCcdModel::RestartLongExposure(CCameraController& controller, int restart) {
  if (!device_)
    return kResultFailed;
  // Without a restart request, or when the camera is not playing, the exposure in progress is only
  // aborted. While playing, a long exposure is ended by a full stop and start with a 50 ms pause
  // between, and a short one is left to finish. Each of these paths returns kResultDone.
  if (restart == 0 || controller.RunState() != CCameraController::kPlaying) {
    device_.Sensor().AbortExposure();
    return kResultDone;
  }
  if (ExposureIsLong()) {
    controller.Stop();
    platform::CurrentClock().SleepMs(kRestartPauseMs);
    controller.Play();
  }
  return kResultDone;
}

}  // namespace drivers
