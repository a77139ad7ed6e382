/*
 * Runs a live preview on two threads: one grabs raw frames and offers them through the hand-over,
 * the other takes the newest, decodes and corrects it, keeps it as the snapshot and publishes it
 * to a sink and a recorder. The run state steers both loops. An epoch raised by each skip request
 * travels with every frame offered, so that both sides can drop frames begun before it. Buffers
 * and image size are set before the threads start, and the threads are joined before the buffers
 * go.
 */
#include "camera_ui/core/preview_pipeline.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "camera_ui/core/back_correction.h"
#include "camera_ui/core/bayer.h"
#include "camera_ui/core/camera_calls.h"
#include "camera_ui/core/camera_catalogue.h"
#include "camera_ui/core/camera_messages.h"
#include "platform/clock.h"
#include "platform/report.h"

namespace camera_ui {
namespace {

constexpr std::size_t kRawHeaderBytes = 512;
constexpr int kRawBytesPerSample = 2;

// The models whose buffers have a fixed size, whatever the image size.
std::size_t FixedBufferBytes(int type) {
  switch (type) {
    case 14:
      return 10506240;
    case 16:
    case 17:
    case 23:
      return 4177920;
    case 21:
      return 18337536;
    case 25:
      return 23970816;
    case 32:
    case 33:
    case 36:
    case 37:
      return 8355840;
    default:
      return 0;
  }
}

// Indexes into buffers_, and only the starting roles: the three raw buffers rotate through the
// hand-over, and the last two trade places at each decoded frame.
enum Buffer { kRawA, kRawB, kRawC, kRgb, kSnapshot };

}  // namespace

std::size_t PreviewBufferBytes(int type, int width, int height) {
  const std::size_t pixels =
      static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0));
  // One size serves every role, so the largest need wins. At 1000 x 1000, RGB takes 3,000,000
  // bytes and raw 2,000,512, but type 16 still gets at least its fixed 4,177,920.
  return std::max({FixedBufferBytes(type), pixels * 3,
                   kRawHeaderBytes + pixels * kRawBytesPerSample,
                   pixels * static_cast<std::size_t>(DecodedBytesPerPixel(type))});
}

PreviewPipeline::PreviewPipeline(CameraCalls& calls, DisplaySink& sink)
    : calls_(calls), sink_(sink) {}

// The threads use this object's members, and destroying a std::thread that is still joinable would
// end the program.
PreviewPipeline::~PreviewPipeline() {
  StopThreads();
}

void PreviewPipeline::SetNotifyWindow(HWND frame) {
  notify_ = frame;
}

void PreviewPipeline::SetFrameCountLabel(std::string label) {
  frame_count_label_ = std::move(label);
}

bool PreviewPipeline::Allocate(std::size_t bytes) {
  try {
    for (auto& buffer : buffers_)
      buffer.assign(bytes, 0);
  } catch (const std::bad_alloc&) {
    FreeBuffers();
    return false;
  }
  return true;
}

// Swapping with an empty vector gives the memory back, which clear() need not do. The threads must
// have ended, since they hold pointers into these buffers.
void PreviewPipeline::FreeBuffers() {
  for (auto& buffer : buffers_)
    std::vector<std::uint8_t>().swap(buffer);
  hand_over_.Reset({});
  grab_ = display_raw_ = {};
  rgb_ = nullptr;
  rgb_originals_.clear();
  std::lock_guard lock(snapshot_mutex_);
  snapshot_ = nullptr;
  snapshot_originals_.clear();
  has_snapshot_ = false;
}

bool PreviewPipeline::StartPreview(const CameraParam& param) {
  if (GetRunState() != kStopped || threads_running_)
    return false;
  type_ = param.nType;
  preview_resolution_ = param.byPreviewRes;
  int width = param.nWidth;
  int height = param.nHeight;
  if (calls_.GetImageSize(width, height) != 1) {
    width = param.nWidth;
    height = param.nHeight;
  }
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  if (!Allocate(PreviewBufferBytes(type_, width_, height_)))
    return false;
  grab_ = {buffers_[kRawA].data(), 0};
  hand_over_.Reset({buffers_[kRawB].data(), 0});
  display_raw_ = {buffers_[kRawC].data(), 0};
  rgb_ = buffers_[kRgb].data();
  {
    std::lock_guard lock(snapshot_mutex_);
    snapshot_ = buffers_[kSnapshot].data();
    snapshot_originals_.clear();
    has_snapshot_ = false;
  }
  // Only the flag is cleared. The epoch in the higher bits keeps counting, so it stays comparable
  // with first_published_epoch_.
  skip_state_ &= ~kSkipPending;
  next_number_ = 0;
  rate_.Restart();
  RestoreCrop();
  // Comes last because both threads read the buffers, the size and the type without a lock.
  StartThreads();
  return true;
}

void PreviewPipeline::StopPreview() {
  if (GetRunState() != kRunning)
    return;
  StopThreads();
  FreeBuffers();
}

void PreviewPipeline::StartThreads() {
  if (threads_running_ || !HasBuffers())
    return;
  grab_ended_ = std::make_unique<platform::Event>(true);
  display_ended_ = std::make_unique<platform::Event>(true);
  // Must be set before the threads exist: a loop that reads kStopped on its first turn ends at
  // once.
  run_state_ = kRunning;
  hand_over_.ClearPending();
  threads_running_ = true;
  ++thread_starts_;
  grab_thread_ = std::thread([this] { GrabThreadProc(); });
  display_thread_ = std::thread([this] { DisplayThreadProc(); });
}

bool PreviewPipeline::WaitForThread(platform::Event& ended, const char* name) {
  if (ended.Wait(kStopWaitMs))
    return true;
  platform::Report(std::string("The camera's ") + name +
                       " did not end within the read time-out; still waiting for it.",
                   platform::ReportKind::kDebugText);
  return false;
}

void PreviewPipeline::StopThreads() {
  run_state_ = kStopped;
  if (!threads_running_)
    return;
  // The 1 stands if the camera does not report its exposure, and is then also what gets written
  // back below.
  unsigned exposure = 1;
  calls_.GetExposureTime(exposure);
  // A grab that waits for a long exposure (or for the first frame of a new
  // exposure) would keep the thread for the whole of it.
  const bool cut = exposure > kLongExposureMs || !frame_arrived_;
  if (cut) {
    calls_.SetExposureTime(1);
    calls_.ReStartLongExpTime(0);
  }
  hand_over_.ClearPending();
  // The threads use the buffers and the camera: they are always joined, never
  // left behind; the bounded wait only says when a read outlasts its time-out.
  WaitForThread(*grab_ended_, "grab thread");
  grab_thread_.join();
  WaitForThread(*display_ended_, "display thread");
  display_thread_.join();
  threads_running_ = false;
  // The exposure is put back only after both joins, when no grab can begin with it. Clearing
  // frame_arrived_ makes the next stop cut again unless a frame has come by then.
  if (cut) {
    calls_.SetExposureTime(exposure);
    frame_arrived_ = false;
  }
  grab_ended_.reset();
  display_ended_.reset();
}

// The exchange succeeds only between running and paused, so a pause or resume that races with a
// stop cannot bring kStopped back to life.
void PreviewPipeline::SetPaused(bool paused) {
  std::uint8_t expected = paused ? kRunning : kPaused;
  run_state_.compare_exchange_strong(expected, paused ? kPaused : kRunning);
}

// ---- grab thread

void PreviewPipeline::GrabThreadProc() {
  platform::Clock& clock = platform::CurrentClock();
  // The state is read once a turn: a stop between two readings would
  // otherwise look like a pause and hold the stop for an idle poll.
  for (RunState state = GetRunState(); state != kStopped; state = GetRunState()) {
    if (state != kRunning) {
      clock.SleepMs(kIdlePollMs);
      continue;
    }
    GrabOne();
  }
  grab_ended_->Set();
}

void PreviewPipeline::SetSkipNext() {
  std::uint64_t epoch = 0;
  {
    // Holding the sink lock keeps this change from falling between DisplayOne's last epoch check
    // and its publishing: once the lock is released, no frame of an older epoch reaches the sink.
    std::lock_guard lock(sink_mutex_);
    std::uint64_t state = skip_state_.load();
    // Bit 0 is the pending flag and the bits above it the epoch. State 6 (epoch 3, no skip)
    // becomes (6 | 1) + 2 = 9, which is epoch 4 with a skip pending; 7 also becomes 9.
    while (!skip_state_.compare_exchange_weak(state, (state | kSkipPending) + 2)) {
    }
    epoch = (state >> 1) + 1;
    first_published_epoch_ = epoch;
  }
  hand_over_.ClearPending();
}

// Consumes the flag, so several requests made before the next frame arrives still drop just that
// one.
bool PreviewPipeline::TakeSkip(std::uint64_t epoch) {
  std::uint64_t state = skip_state_.load();
  while (!skip_state_.compare_exchange_weak(state, state & ~kSkipPending)) {
  }
  // A skip asked for while this frame was being read drops this one frame.
  return (state & kSkipPending) != 0 || (state >> 1) != epoch;
}

void PreviewPipeline::GrabOne() {
  // Read before the grab, so the frame carries the epoch in force when its reading began, and a
  // change during the read shows up in TakeSkip.
  const std::uint64_t epoch = skip_state_.load() >> 1;
  const std::span<std::uint8_t> raw(grab_.data, BufferBytes());
  if (calls_.GrabFrame(raw) != 1) {
    platform::CurrentClock().SleepMs(kGrabRetryMs);
    return;
  }
  unsigned exposure = last_exposure_;
  if (calls_.GetExposureTime(exposure) == 1)
    last_exposure_ = exposure;
  frame_arrived_ = true;
  // Skipped frames tick too, so the rate is that of the camera's deliveries and not of the frames
  // shown.
  rate_.Tick(platform::CurrentClock().NowUs());
  if (TakeSkip(epoch)) {
    ++skipped_;
    return;
  }
  // Has to precede the hand-over: after the exchange the display thread may be using the buffer
  // that raw points to.
  const int brightness = MeasureBrightness(raw, width_, height_, type_, preview_resolution_);
  PostMessage(notify_, WM_FRAME_BRIGHTNESS, static_cast<WPARAM>(brightness & 0xFF), 0);
  grab_.number = ++next_number_;
  // If the exposure changes after TakeSkip, this older epoch lets the display thread drop the
  // frame.
  grab_.exposure_epoch = epoch;
  ++grabbed_;
  hand_over_.SwapFrameBuffer(grab_, true);
}

// ---- display thread

void PreviewPipeline::DisplayThreadProc() {
  platform::Clock& clock = platform::CurrentClock();
  for (RunState state = GetRunState(); state != kStopped; state = GetRunState()) {
    // While paused the exchange is not even tried, so an offered frame stays pending until the
    // preview resumes.
    if (state != kRunning || !hand_over_.SwapFrameBuffer(display_raw_, false)) {
      clock.SleepMs(kIdlePollMs);
      continue;
    }
    DisplayOne();
  }
  display_ended_->Set();
}

void PreviewPipeline::CorrectDecodedFrame() {
  BackCorrList records;
  bool on = false;
  {
    // The list and its switch are taken together, and the lock is released before the correction
    // runs, so SetBackCorrection need not wait for it.
    std::lock_guard lock(correction_mutex_);
    records = correction_;
    on = correction_on_;
  }
  // Cleared before the early return: after the exchange in DisplayOne this holds an older frame's
  // bytes, which CopySnapshot would otherwise write into an uncorrected picture.
  rgb_originals_.clear();
  if (!on || !records || records->empty())
    return;
  const std::size_t frame_bytes = static_cast<std::size_t>(width_) * height_ * 3;
  ApplyBackCorrection({rgb_, frame_bytes}, width_, height_, *records, &rgb_originals_);
}

bool PreviewPipeline::TakenBeforeExposureChange(const RawBuffer& frame) {
  std::lock_guard lock(sink_mutex_);
  return frame.exposure_epoch < first_published_epoch_;
}

void PreviewPipeline::DisplayOne() {
  // An early check that saves decoding a frame which would be dropped before publishing anyway.
  if (TakenBeforeExposureChange(display_raw_)) {
    ++skipped_;
    return;
  }
  const std::size_t bytes = BufferBytes();
  if (calls_.Decode({display_raw_.data, bytes}, {rgb_, bytes}, width_, height_) != 1)
    return;
  CorrectDecodedFrame();
  // The frame becomes the snapshot copy by exchange (with the bytes the
  // correction changed); the old copy's buffer is the next decode's.
  {
    std::lock_guard lock(snapshot_mutex_);
    std::swap(rgb_, snapshot_);
    std::swap(rgb_originals_, snapshot_originals_);
    has_snapshot_ = true;
  }
  const std::size_t frame_bytes = static_cast<std::size_t>(width_) * height_ * 3;
  // Read on after the lock is released: while the preview runs, this thread does the exchanging,
  // and CopySnapshot only reads.
  const std::span<const std::uint8_t> shown(snapshot_, frame_bytes);
  CropRect crop;
  bool crop_active = false;
  {
    std::lock_guard lock(crop_mutex_);
    crop = crop_;
    crop_active = crop_active_;
  }
  // Held through publishing and recording, so once RedirectDisplay or SetRecorder returns, the
  // previous sink or recorder is no longer in use here.
  std::lock_guard lock(sink_mutex_);
  if (display_raw_.exposure_epoch < first_published_epoch_) {
    // The exposure changed while this frame was decoded.
    ++skipped_;
    return;
  }
  DisplaySink& sink = redirect_ != nullptr ? *redirect_ : sink_;
  sink.Publish({shown, width_, height_, crop, display_raw_.number});
  if (recorder_ != nullptr && recorder_->Recording())
    RecordFrame(shown, crop, crop_active);
  // Counted once the display thread is done with it.
  ++displayed_;
}

void PreviewPipeline::RecordFrame(std::span<const std::uint8_t> shown, const CropRect& crop,
                                  bool crop_active) {
  std::span<const std::uint8_t> frame = shown;
  int width = width_;
  int height = height_;
  // Without a chosen crop the whole frame goes to the recorder uncopied. A 640 x 480 crop fills
  // 921,600 bytes of a buffer that is kept for the next frame.
  if (crop_active) {
    crop_buffer_.resize(static_cast<std::size_t>(crop.Width()) * crop.Height() * 3);
    CopyCropRegion(crop, shown, width_, height_, crop_buffer_);
    frame = crop_buffer_;
    width = crop.Width();
    height = crop.Height();
  }
  const int count = recorder_->WriteFrame(frame, width, height);
  platform::PostMessageText(notify_, WM_STATUS_TEXT, 0,
                            frame_count_label_ + " " + std::to_string(count));
}

// ---- shared state

CropRect PreviewPipeline::Crop() const {
  std::lock_guard lock(crop_mutex_);
  return crop_;
}

bool PreviewPipeline::CropActive() const {
  std::lock_guard lock(crop_mutex_);
  return crop_active_;
}

void PreviewPipeline::SetCrop(const CropRect& crop) {
  std::lock_guard lock(crop_mutex_);
  crop_ = crop;
  crop_active_ = true;
}

// Marks the crop inactive although it holds a full rectangle, which spares RecordFrame a copy of
// the whole image.
void PreviewPipeline::RestoreCrop() {
  std::lock_guard lock(crop_mutex_);
  crop_ = WholeImage(width_, height_);
  crop_active_ = false;
}

std::vector<std::uint8_t> PreviewPipeline::CopySnapshot() const {
  // Held for the whole copy, so the display thread cannot exchange the buffer and start decoding
  // into it meanwhile.
  std::lock_guard lock(snapshot_mutex_);
  if (!has_snapshot_ || snapshot_ == nullptr)
    return {};
  std::vector<std::uint8_t> copy(snapshot_,
                                 snapshot_ + static_cast<std::size_t>(width_) * height_ * 3);
  // The frame as decoded, before the correction.
  UndoBackCorrection(copy, snapshot_originals_);
  return copy;
}

void PreviewPipeline::SetBackCorrection(BackCorrList records, bool on) {
  std::lock_guard lock(correction_mutex_);
  correction_ = std::move(records);
  correction_on_ = on;
}

void PreviewPipeline::SetRecorder(FrameRecorder* recorder) {
  std::lock_guard lock(sink_mutex_);
  recorder_ = recorder;
}

// A null sink returns the display to the one given at construction.
void PreviewPipeline::RedirectDisplay(DisplaySink* sink) {
  std::lock_guard lock(sink_mutex_);
  redirect_ = sink;
}

// Takes no lock, while the display thread exchanges display_raw_ as it runs, so call this with the
// threads stopped and before the buffers are freed. The span covers the whole buffer, not just the
// image's bytes.
std::span<const std::uint8_t> PreviewPipeline::LastDisplayedRaw() const {
  if (display_raw_.data == nullptr)
    return {};
  return {display_raw_.data, BufferBytes()};
}

std::span<std::uint8_t> PreviewPipeline::DisplayRawBuffer() {
  if (display_raw_.data == nullptr)
    return {};
  return {display_raw_.data, BufferBytes()};
}

// Each counter is read on its own, so during a preview the totals can be a frame apart.
PreviewPipeline::Counts PreviewPipeline::GetCounts() const {
  return {grabbed_.load(), skipped_.load(), displayed_.load(), thread_starts_};
}

}  // namespace camera_ui
