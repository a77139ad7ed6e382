// Still captures into files.
#include <string>

#include "drivers/common/camera_controller.h"
#include "drivers/common/image_file_writer.h"

namespace drivers {
namespace {

constexpr int kXomIIGrabAttempts = 100;
constexpr int kXavGrabAttempts = 55;

}  // namespace

int CCameraController::CaptureFile(const char* base_name, int flags, int mode) {
  if (!device_)
    return kResultFailed;
  if (base_name == nullptr)
    return kResultNothingDone;
  return model_.IsCcd() ? CaptureFileXomII(base_name, flags)
                        : CaptureFileXav(base_name, flags, mode);
}

int CCameraController::CaptureFileXomII(const char* base_name, int flags) {
  const bool was_playing = run_state_ == kPlaying;
  if (was_playing)
    Stop();
  const int width = device_->GetOutputWidth();
  const int height = device_->GetOutputHeight();
  auto raw = ImageBuffer::Allocate(RawBufferBytes(), 1);
  auto output = ImageBuffer::Allocate(static_cast<std::size_t>(width) * height * 6, 3);
  int result = kResultOutOfMemory;
  if (raw && output) {
    int grab = kGrabDiscarded;
    for (int i = 0; i < kXomIIGrabAttempts && grab != kGrabDone; ++i) {
      int bytes_per_sample = 1;
      grab = device_->GrabFrame(raw->bytes, bytes_per_sample);
      raw->unit = bytes_per_sample;
    }
    // Without a frame there is nothing to write: the caller learns why.
    if (grab != kGrabDone) {
      result = grab;
    } else {
      ProcessFrame(*raw, *output, width, height, 0);
      result = WriteCaptureFiles(base_name, flags, *raw, *output, width, height, raw->unit);
    }
  }
  raw.reset();
  output.reset();
  if (was_playing)
    Play();
  return result;
}

int CCameraController::CaptureFileXav(const char* base_name, int flags, int mode) {
  const bool was_playing = run_state_ == kPlaying;
  if (was_playing)
    Stop();
  const std::uint32_t rows = device_->GetExposure();
  const bool switched = (mode & 0xFF) != mode_;
  if (switched) {
    // The hot pixels are found again at the capture size. The flat field is
    // not: the captured scene is no evenly lit reference, so the table made
    // for the live mode stays (and is not applied to the other size).
    dead_pixel_request_ = 1;
    const double exposure_us = static_cast<double>(rows) * device_->GetRowTime();
    device_->SetMode(mode);
    const double row_time = device_->GetRowTime();
    device_->SetExposure(static_cast<std::uint32_t>((row_time + exposure_us - 1.0) / row_time));
  }

  int result = kResultOutOfMemory;
  const int width = device_->GetOutputWidth();
  const int height = device_->GetOutputHeight();
  const std::size_t raw_bytes =
      static_cast<std::size_t>(device_->GetRawWidth()) * device_->GetRawHeight() + kRawHeaderBytes;
  auto raw = ImageBuffer::Allocate(raw_bytes, 1);
  auto output = ImageBuffer::Allocate(static_cast<std::size_t>(width) * height * 3, 3);
  if (raw && output) {
    int grab = kGrabDiscarded;
    for (int i = 0; i < kXavGrabAttempts && grab != kGrabDone; ++i) {
      int bytes_per_sample = 1;
      grab = device_->GrabFrame(raw->bytes, bytes_per_sample);
    }
    result = grab != kGrabDone
                 ? grab
                 : WriteCaptureFiles(base_name, flags, *raw, *output, width, height, 1);
  }
  raw.reset();
  output.reset();

  if (switched) {
    dead_pixel_request_ = 1;
    device_->SetMode(mode_);
    device_->SetExposure(rows);
  }
  if (was_playing)
    Play();
  return result;
}

// Writes every file whose flag is set: raw samples first, then the picture
// formats. Every file is tried; any that could not be written makes the result
// kResultWriteFailed.
int CCameraController::WriteCaptureFiles(const char* base_name, int flags, ImageBuffer& raw,
                                         ImageBuffer& output, int width, int height,
                                         int bytes_per_sample) {
  const std::string base(base_name);
  bool ok = true;
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  if (flags & CAPTURE_FILE_RAW) {
    const auto samples = raw.bytes.subspan(kRawHeaderBytes);
    ok &= WriteRawFile(base + ".raw",
                       samples.first(std::min(samples.size(), pixels * bytes_per_sample)));
  }
  const int picture_flags = CAPTURE_FILE_JPG | CAPTURE_FILE_BMP | CAPTURE_FILE_TIF;
  if ((flags & picture_flags) == 0)
    return ok ? kResultDone : kResultWriteFailed;

  if (model_.IsCcd()) {
    const bool wide = bytes_per_sample == 2;
    if (flags & CAPTURE_FILE_TIF) {
      ok &= wide ? WriteTiff48File(base + ".tif", output.bytes.first(pixels * 6), width, height)
                 : WriteTiff24File(base + ".tif", output.bytes.first(pixels * 3), width, height);
    }
    if (wide)
      device_->ReduceTo24Bit(output.bytes, width, height);
    const auto frame = output.bytes.first(pixels * 3);
    if (flags & CAPTURE_FILE_JPG)
      ok &= WriteJpegFile(base + ".jpg", frame, width, height);
    if (flags & CAPTURE_FILE_BMP)
      ok &= WriteBmpFile(base + ".bmp", frame, width, height);
  } else {
    ProcessFrame(raw, output, width, height, 0);
    const auto frame = output.bytes.first(pixels * 3);
    if (flags & CAPTURE_FILE_JPG)
      ok &= WriteJpegFile(base + ".jpg", frame, width, height);
    if (flags & CAPTURE_FILE_BMP)
      ok &= WriteBmpFile(base + ".bmp", frame, width, height);
    if (flags & CAPTURE_FILE_TIF)
      ok &= WriteTiff24File(base + ".tif", frame, width, height);
  }
  return ok ? kResultDone : kResultWriteFailed;
}

}  // namespace drivers
