/*
 * Runs one camera device, either frame by frame for the caller or freely with two threads. The
 * grab thread fills grab_buffer_ and exchanges it with latest_; the processing thread exchanges
 * latest_ with processing_, converts that into output_, draws it and posts a message.
 * buffer_mutex_ covers just the exchange, so reading and converting do not hold each other up,
 * while output_mutex_ covers processing_ and output_ for the whole conversion and for the getters
 * that copy them. Init has to succeed before frames can be had, and the threads must be joined
 * before the device or buffers are freed.
 */
#include "drivers/common/camera_controller.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>

#include "platform/clock.h"

namespace drivers {
namespace {

// Counts a caller as waiting for the output lock while it exists.
class OutputTurn {
 public:
  // The count rises before the caller tries the lock, so ProcessThreadProc can see that someone is
  // waiting.
  explicit OutputTurn(std::atomic<int>& waiters) : waiters_(waiters) { ++waiters_; }
  ~OutputTurn() { --waiters_; }
  OutputTurn(const OutputTurn&) = delete;
  OutputTurn& operator=(const OutputTurn&) = delete;

 private:
  std::atomic<int>& waiters_;
};

std::unique_ptr<CCameraController> instance;

// How long the free-running threads idle between looks at their state; real
// time, since it only paces polling.
constexpr auto kPausedPoll = std::chrono::milliseconds(10);
constexpr auto kIdlePoll = std::chrono::milliseconds(1);

}  // namespace

std::unique_ptr<ImageBuffer> ImageBuffer::Allocate(std::size_t size, int unit) {
  auto buffer = std::unique_ptr<ImageBuffer>(new (std::nothrow) ImageBuffer);
  if (!buffer)
    return nullptr;
  try {
    buffer->storage.assign(size, 0);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // The span points into this object's own storage. The controller exchanges the unique_ptrs and
  // not the objects, which keeps it valid; a copied ImageBuffer would still point at the first
  // one's storage.
  buffer->bytes = buffer->storage;
  buffer->unit = unit;
  return buffer;
}

// A view owns nothing, so the caller's memory must outlive it. Null data gives an empty span,
// whatever the size.
ImageBuffer ImageBuffer::View(std::uint8_t* data, std::size_t size, int unit) {
  ImageBuffer view;
  view.bytes = std::span<std::uint8_t>(data, data != nullptr ? size : 0);
  view.unit = unit;
  return view;
}

CCameraController* CCameraController::GetInstance() {
  return instance.get();
}

CCameraController* CCameraController::CreateInstance(const DriverModel& model) {
  // If an instance exists it is returned as it is and the model argument is ignored.
  if (!instance)
    instance.reset(new (std::nothrow) CCameraController(model));
  return instance.get();
}

void CCameraController::DestroyInstance() {
  instance.reset();
}

CCameraController::CCameraController(const DriverModel& model)
    : driver_(model), model_(model.create_model()) {
  // The automatic exposure can report each step's mean for tuning.
  model_->AutoExposure().SetDebugLog(std::getenv("ORVEX_DEBUG_AUTO_EXPOSURE") != nullptr);
}

CCameraController::~CCameraController() {
  StopThreads();
  if (device_)
    device_->Close();
  FreeDeviceAndBuffers();
}

// There is room for two bytes per sample whatever the current data width, so a change of width
// needs no new buffers. device_ must not be null.
std::size_t CCameraController::RawBufferBytes() const {
  return 2 * static_cast<std::size_t>(device_->GetRawWidth()) * device_->GetRawHeight() +
         kRawHeaderBytes;
}

std::size_t CCameraController::OutputBufferBytes() const {
  const std::size_t pixels = static_cast<std::size_t>(output_width_) * output_height_;
  return pixels * 3 * static_cast<std::size_t>(model_->MaxSampleBytes());
}

// The model owns the device, so device_ is cleared and the model destroys it. The threads must
// have ended by now, as they use device_ and the buffers without checking for null.
void CCameraController::FreeDeviceAndBuffers() {
  device_ = nullptr;
  model_->DestroyDevice();
  grab_buffer_.reset();
  latest_.reset();
  processing_.reset();
  output_.reset();
  flat_field_table_ = {};
  flat_field_requested_ = 0;
  flat_field_done_ = 0;
  flat_field_enabled_ = 0;
}

int CCameraController::Init(HWND display, int mode, HWND notify, CameraFrameCallback callback) {
  // A second Init on a running driver first ends free-running mode and keeps
  // the live settings, so that nothing is freed under the threads.
  if (device_) {
    // The order matters: the threads end, the settings are saved under the old team, and the
    // device is closed before FreeDeviceAndBuffers destroys it.
    Stop();
    SaveParameter(current_team_);
    device_->Close();
  }
  display_window_ = display;
  notify_window_ = notify;
  mode_ = static_cast<std::uint8_t>(mode & 0xFF);
  FreeDeviceAndBuffers();

  try {
    device_ = model_->CreateDevice();
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  if (!device_)
    return kResultFailed;
  model_->PrepareDevice();
  CCameraDevice::FrameCallback user;
  if (callback != nullptr)
    user = [callback](std::uint8_t* frame) { return callback(frame); };
  if (device_->Open(
          std::move(user), [this](std::uint8_t* frame) { return InternalFrameCallback(frame); },
          mode) != 1) {
    device_ = nullptr;
    model_->DestroyDevice();
    return kResultFailed;
  }
  model_->OnOpened();
  BYTE team = 0;
  GetCurrentParameterTeam(&team);
  current_team_ = team;

  // The sizes depend on the mode given to Open, so the buffers cannot be allocated earlier.
  output_width_ = device_->GetOutputWidth();
  output_height_ = device_->GetOutputHeight();
  grab_buffer_ = ImageBuffer::Allocate(RawBufferBytes(), 1);
  latest_ = ImageBuffer::Allocate(RawBufferBytes(), 1);
  processing_ = ImageBuffer::Allocate(RawBufferBytes(), 1);
  output_ = ImageBuffer::Allocate(OutputBufferBytes(), 3);
  if (!grab_buffer_ || !latest_ || !processing_ || !output_)
    return kResultOutOfMemory;

  output_header_ = {};
  output_header_.biSize = sizeof(BITMAPINFOHEADER);
  output_header_.biWidth = output_width_;
  output_header_.biHeight = output_height_;
  output_header_.biPlanes = 1;
  output_header_.biBitCount = 24;

  {
    std::lock_guard lock(buffer_mutex_);
    latest_fresh_ = false;
  }
  run_state_ = kStopped;
  device_->Start();
  // A camera that does not answer as this model (the colour camera's chip
  // version) is not driven.
  if (!device_->Responding()) {
    device_->Close();
    FreeDeviceAndBuffers();
    return kResultFailed;
  }
  ReadParameter(current_team_);
  return kResultDone;
}

int CCameraController::UnInit() {
  // The threads end before anything they use is freed, whatever the caller did.
  Stop();
  SaveParameter(current_team_);
  if (device_)
    device_->Close();
  FreeDeviceAndBuffers();
  return kResultDone;
}

int CCameraController::Play() {
  if (!device_)
    return kResultFailed;
  const std::uint8_t state = run_state_;
  if (state == kPlaying)
    return kResultNothingDone;
  {
    std::lock_guard lock(buffer_mutex_);
    latest_fresh_ = false;
  }
  // This has to be set before the threads start, because their loops end as soon as they see
  // kStopped. Coming from kPaused the threads still exist, and changing the state is enough to
  // wake them from polling.
  run_state_ = kPlaying;
  if (state == kStopped) {
    try {
      grab_thread_ = std::thread(&CCameraController::GrabThreadProc, this);
      process_thread_ = std::thread(&CCameraController::ProcessThreadProc, this);
    } catch (const std::system_error&) {
      StopThreads();
      return kResultFailed;
    }
  }
  return kResultDone;
}

int CCameraController::Pause() {
  // Only a running mode can pause; from stopped there are no threads to hold.
  std::uint8_t expected = kPlaying;
  // On failure the exchange puts the actual state into expected, which tells a mode already paused
  // from a stopped one.
  if (run_state_.compare_exchange_strong(expected, kPaused))
    return kResultDone;
  return expected == kPaused ? kResultDone : kResultNothingDone;
}

// The state changes first so that both loops end, then CancelRead is called for a read the grab
// thread may be waiting in; without it the join could last as long as the read timeout. joinable
// covers a thread that was not started, as when Play fails halfway.
void CCameraController::StopThreads() {
  run_state_ = kStopped;
  if (device_)
    device_->CancelRead();
  if (process_thread_.joinable())
    process_thread_.join();
  if (grab_thread_.joinable())
    grab_thread_.join();
}

int CCameraController::Stop() {
  if (run_state_ == kStopped)
    return kResultNothingDone;
  if (!device_) {
    StopThreads();
    return kResultDone;
  }
  {
    std::lock_guard lock(buffer_mutex_);
    latest_fresh_ = false;
  }
  // Set before OnStopping, so that a grab thread released by the model finds kStopped and does not
  // begin another frame.
  run_state_ = kStopped;
  // The model may end what the grab thread waits for (a long exposure).
  model_->OnStopping();
  StopThreads();
  model_->OnStopped();
  return kResultDone;
}

// A bare pointer carries no size: raw must have room for RawBufferBytes(), which is the length the
// device is told.
int CCameraController::GrabFrame(unsigned char* raw) {
  if (!device_)
    return kResultFailed;
  if (raw == nullptr)
    return kGrabShortRead;
  int bytes_per_sample = 1;
  return device_->GrabFrame(std::span<std::uint8_t>(raw, RawBufferBytes()), bytes_per_sample);
}

// Processes the caller's buffers through views, under the same lock as live frames. output must
// have room for OutputBufferBytes(), and a live_steps other than 0 also runs the automatic
// exposure and the last live step.
int CCameraController::Decode(unsigned char* raw, unsigned char* output, int, int, int live_steps) {
  if (!device_)
    return kResultFailed;
  if (raw == nullptr || output == nullptr)
    return kResultNothingDone;
  ImageBuffer raw_view = ImageBuffer::View(raw, RawBufferBytes(), model_->SampleBytes());
  ImageBuffer output_view = ImageBuffer::View(output, OutputBufferBytes(), 3);
  ProcessFrame(raw_view, output_view, device_->GetRawWidth(), device_->GetRawHeight(), live_steps);
  return kResultDone;
}

int CCameraController::GetImageSize(int* width, int* height) {
  if (!device_)
    return kResultFailed;
  if (width != nullptr)
    *width = device_->GetOutputWidth();
  if (height != nullptr)
    *height = device_->GetOutputHeight();
  return kResultDone;
}

int CCameraController::GetImageDataRGB24(unsigned char* buffer) {
  if (!device_)
    return kResultFailed;
  if (run_state_ != kPlaying || buffer == nullptr)
    return kResultNothingDone;
  // Declared before the lock, so it is destroyed after it: the processing thread keeps standing
  // back until the copy is done and the lock is free.
  const OutputTurn turn(output_waiters_);
  std::lock_guard lock(output_mutex_);
  const std::size_t n = static_cast<std::size_t>(output_width_) * output_height_ * 3;
  std::memcpy(buffer, output_->bytes.data(), std::min(n, output_->bytes.size()));
  return kResultDone;
}

int CCameraController::GetImageData(unsigned char* buffer) {
  if (!device_)
    return kResultFailed;
  if (run_state_ != kPlaying || buffer == nullptr)
    return kResultNothingDone;
  const OutputTurn turn(output_waiters_);
  std::lock_guard lock(output_mutex_);
  const std::size_t n = model_->ImageDataBytes(output_width_, output_height_, processing_->unit);
  // These are the samples as PrepareSamples left them, since it works on this buffer in place, and
  // the header is skipped.
  const auto samples = processing_->bytes.subspan(kRawHeaderBytes);
  std::memcpy(buffer, samples.data(), std::min(n, samples.size()));
  return kResultDone;
}

// Moves pointers, not pixels. The grab thread passes fresh as true and always swaps, so if two
// frames arrive before one is processed, the second swap hands the older one back to be
// overwritten. The processing thread passes false and swaps just when a new frame is there, which
// also marks it as taken.
bool CCameraController::SwapLatest(std::unique_ptr<ImageBuffer>& holder, bool fresh) {
  std::lock_guard lock(buffer_mutex_);
  bool swapped = false;
  if (fresh || latest_fresh_) {
    std::swap(holder, latest_);
    swapped = true;
  }
  latest_fresh_ = fresh;
  return swapped;
}

void CCameraController::GrabThreadProc() {
  while (run_state_ != kStopped) {
    if (run_state_ == kPaused) {
      std::this_thread::sleep_for(kPausedPoll);
      continue;
    }
    int bytes_per_sample = 1;
    const int result = device_->GrabFrame(grab_buffer_->bytes, bytes_per_sample);
    // The sample size travels with the buffer through the swaps, so a later change of data width
    // cannot mislabel this frame.
    grab_buffer_->unit = bytes_per_sample;
    if (result != kGrabDone) {
      // A camera that fails every read (unplugged, stalled) must not spin.
      if (result != kGrabDiscarded)
        std::this_thread::sleep_for(kIdlePoll);
      continue;
    }
    model_->OnFrameGrabbed();
    SwapLatest(grab_buffer_, true);
  }
}

void CCameraController::ProcessThreadProc() {
  while (run_state_ != kStopped) {
    bool frame_processed = false;
    if (run_state_ == kPaused) {
      std::this_thread::sleep_for(kPausedPoll);
      continue;
    }
    {
      // Held from the swap to the end of drawing, so that a getter does not copy a half-converted
      // frame or follow a pointer being exchanged.
      std::lock_guard lock(output_mutex_);
      frame_processed = SwapLatest(processing_, false);
      if (frame_processed) {
        ProcessFrameLocked(*processing_, *output_, output_width_, output_height_, 1);
        if (IsWindow(display_window_) && display_enable_ != 0)
          DrawFrame(*output_);
        if (IsWindow(notify_window_)) {
          PostMessage(notify_window_, static_cast<UINT>(video_message_.load()), 0, 0);
        }
      }
    }
    // A mutex promises no turns, so this thread could retake it again and again ahead of a waiting
    // getter. The check for kStopped lets Stop join even while callers still wait.
    if (output_waiters_ > 0) {
      while (output_waiters_ > 0 && run_state_ != kStopped)
        std::this_thread::yield();
      continue;
    }
    if (frame_processed)
      continue;
    std::this_thread::sleep_for(kIdlePoll);
  }
}

// Takes output_mutex_ for callers that do not hold it; ProcessThreadProc already does and calls
// ProcessFrameLocked directly.
void CCameraController::ProcessFrame(ImageBuffer& raw, ImageBuffer& output, int width, int height,
                                     int live_steps) {
  std::lock_guard lock(output_mutex_);
  ProcessFrameLocked(raw, output, width, height, live_steps);
}

// The model prepares the samples (binning, byte order, hot pixels), the
// device converts them, the model finishes the picture, then the levels; a
// live frame also runs the model's automatic exposure and last step.
void CCameraController::ProcessFrameLocked(ImageBuffer& raw, ImageBuffer& output, int width,
                                           int height, int live_steps) {
  // A buffer with no samples after the header, such as a view of null, is left alone, and subspan
  // stays in range.
  if (raw.bytes.size() <= kRawHeaderBytes)
    return;
  const std::span<std::uint8_t> samples = raw.bytes.subspan(kRawHeaderBytes);
  const int ow = device_->GetOutputWidth();
  const int oh = device_->GetOutputHeight();
  const int b = raw.unit == 2 ? 2 : 1;
  model_->PrepareSamples(samples, b, width, height);
  int unit = 3 * b;
  device_->RawToRgb(samples, b, output.bytes, unit);
  output.unit = unit;
  model_->FinishOutput(output.bytes, ow, oh);
  ApplyLevels(output, ow, oh, 3 * b);
  if (live_steps == 0)
    return;
  {
    std::lock_guard ae_lock(ae_mutex_);
    if (ae_state_ != 0)
      model_->StepAutoExposure(ae_target_, samples, b);
  }
  model_->FinishLiveFrame(output.bytes, b, ow, oh);
}

// The levels step counts the histogram that GetLevelsCounts reports and
// stretches low..high (or the automatic levels) to the full range.
void CCameraController::ApplyLevels(ImageBuffer& output, int width, int height,
                                    int bytes_per_pixel) {
  std::lock_guard lock(levels_mutex_);
  LevelsState state;
  state.low = levels_low_;
  state.high = levels_high_;
  state.automatic = auto_levels_ != 0;
  // The stored histogram is replaced when the step reports 1; otherwise the previous counts
  // remain.
  if (correction_.LevelsStep(output.bytes, width, height, bytes_per_pixel, state) == 1)
    levels_histogram_ = state.histogram;
}

void CCameraController::DrawFrame(const ImageBuffer& output) {
  // The lock is held during the callback, so once SetDisplayCallback returns the old callback is
  // no longer running. A callback must not call SetDisplayCallback itself, as it would wait for
  // its own lock.
  std::lock_guard lock(display_mutex_);
  if (!display_callback_)
    return;
  const std::size_t n = static_cast<std::size_t>(output_width_) * output_height_ * 3;
  display_callback_(display_window_, output.bytes.first(std::min(n, output.bytes.size())),
                    output_width_, output_height_);
}

void CCameraController::SetDisplayCallback(DisplayCallback callback) {
  std::lock_guard lock(display_mutex_);
  display_callback_ = std::move(callback);
}

// Reached through the device's conversion, inside ProcessFrameLocked, so it changes the frame
// before FinishOutput and the levels see it.
int CCameraController::InternalFrameCallback(std::uint8_t* frame) {
  const int w = device_->GetOutputWidth();
  const int h = device_->GetOutputHeight();
  const int b = model_->SampleBytes();
  const std::size_t samples = static_cast<std::size_t>(w) * h * 3;
  // A requested flat-field calculation is taken on this frame; the request is
  // used up either way.
  if (flat_field_requested_ != 0) {
    try {
      // The calculation needs 8-bit samples, so the reduction is done on a copy and the frame
      // itself stays at its own width.
      std::vector<std::uint8_t> copy(frame, frame + samples * b);
      if (b == 2)
        correction_.Reduce48To24(copy, w, h);
      flat_field_table_.assign(samples, 0);
      const int done =
          correction_.CalcFlatField(flat_field_table_, std::span(copy).first(samples), w, h) != 0;
      // A failed calculation sets both flags to 0, so the table just overwritten is not applied.
      flat_field_done_ = done;
      flat_field_enabled_ = done;
    } catch (const std::bad_alloc&) {
      // Without room for the copy nothing is calculated.
    }
    flat_field_requested_ = 0;
  }
  // A table made at another size (a capture in another mode) is not applied.
  if (flat_field_done_ != 0 && flat_field_enabled_ != 0) {
    if (b == 2) {
      correction_.ApplyFlatField16(
          flat_field_table_, std::span(reinterpret_cast<std::uint16_t*>(frame), samples), w, h);
    } else {
      correction_.ApplyFlatField8(flat_field_table_, std::span(frame, samples), w, h);
    }
  }
  return 1;
}

}  // namespace drivers
