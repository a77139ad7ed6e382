// Still captures into files. Free-running mode pauses for the shot; the model
// may switch the camera to a mode of its own for it, and writes the pictures.
#include <string>

#include "drivers/common/camera_controller.h"
#include "drivers/common/image_file_writer.h"

namespace drivers {

int CCameraController::CaptureFile(const char* base_name, int flags, int mode) {
  if (!device_)
    return kResultFailed;
  if (base_name == nullptr)
    return kResultNothingDone;
  const bool was_playing = run_state_ == kPlaying;
  if (was_playing)
    Stop();
  model_->EnterCaptureMode(mode, mode_);

  const int width = device_->GetOutputWidth();
  const int height = device_->GetOutputHeight();
  const auto widest = static_cast<std::size_t>(model_->MaxSampleBytes());
  const std::size_t raw_bytes =
      widest * static_cast<std::size_t>(device_->GetRawWidth()) * device_->GetRawHeight() +
      kRawHeaderBytes;
  auto raw = ImageBuffer::Allocate(raw_bytes, 1);
  auto output = ImageBuffer::Allocate(static_cast<std::size_t>(width) * height * 3 * widest, 3);
  int result = kResultOutOfMemory;
  if (raw && output)
    result = CaptureInto(base_name, flags, *raw, *output, width, height);
  raw.reset();
  output.reset();

  model_->LeaveCaptureMode(mode_);
  if (was_playing)
    Play();
  return result;
}

// Grabs until a frame arrives (or the model's attempts run out) and writes it.
// Without a frame there is nothing to write: the caller learns why.
int CCameraController::CaptureInto(const char* base_name, int flags, ImageBuffer& raw,
                                   ImageBuffer& output, int width, int height) {
  int grab = kGrabDiscarded;
  for (int i = 0; i < model_->CaptureGrabAttempts() && grab != kGrabDone; ++i) {
    int bytes_per_sample = 1;
    grab = device_->GrabFrame(raw.bytes, bytes_per_sample);
    raw.unit = bytes_per_sample;
  }
  if (grab != kGrabDone)
    return grab;
  return WriteCaptureFiles(base_name, flags, raw, output, width, height);
}

// Writes every file whose flag is set: raw samples first, then the picture
// formats. Every file is tried; any that could not be written makes the result
// kResultWriteFailed.
int CCameraController::WriteCaptureFiles(const char* base_name, int flags, ImageBuffer& raw,
                                         ImageBuffer& output, int width, int height) {
  const std::string base(base_name);
  const bool converted_first = model_->RawFileAfterConversion();
  if (converted_first)
    ProcessFrame(raw, output, width, height, 0);
  bool ok = true;
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  if (flags & CAPTURE_FILE_RAW) {
    const auto samples = raw.bytes.subspan(kRawHeaderBytes);
    ok &= WriteRawFile(base + ".raw", samples.first(std::min(samples.size(), pixels * raw.unit)));
  }
  const int picture_flags = CAPTURE_FILE_JPG | CAPTURE_FILE_BMP | CAPTURE_FILE_TIF;
  if ((flags & picture_flags) == 0)
    return ok ? kResultDone : kResultWriteFailed;
  if (!converted_first)
    ProcessFrame(raw, output, width, height, 0);
  ok &= model_->WritePictureFiles(base, flags, output.bytes, width, height, raw.unit);
  return ok ? kResultDone : kResultWriteFailed;
}

}  // namespace drivers
