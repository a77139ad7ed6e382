/*
 * Streams video from a V4L2 device: it opens the node, agrees on a format, maps buffers, then
 * converts frames on a thread of its own into memory the sink provides. The calls go Open,
 * Configure, Start, Stop, and each of the first three begins by undoing what a previous round
 * left. The format, converter and buffers change only after the thread has been joined, so the
 * thread reads them without a lock; stop_ tells it to leave.
 */
#include "video_device/capture_session.h"

#include <algorithm>
#include <cerrno>

namespace video_device {
namespace {

// How long one wait for a filled buffer lasts: Stop wakes the wait at once,
// the bound only keeps a silent device from holding the thread for ever.
constexpr int kPollTimeoutMs = 200;

constexpr std::uint32_t kCaptureType = V4L2_BUF_TYPE_VIDEO_CAPTURE;

// The position in the preference list, 0 being the best, or -1 for a format that isn't listed.
// UsableFormats both filters and sorts by it.
int PreferenceRank(std::uint32_t pixel_format) {
  const auto* begin = std::begin(kPreferredPixelFormats);
  const auto* end = std::end(kPreferredPixelFormats);
  const auto* found = std::find(begin, end, pixel_format);
  return found == end ? -1 : static_cast<int>(found - begin);
}

SessionFailure FailureOf(ConverterStatus status) {
  return status == ConverterStatus::kUnsupportedFormat ? SessionFailure::kNoConverter
                                                       : SessionFailure::kConverterRefused;
}

}  // namespace

CaptureSession::CaptureSession(V4l2Io& io, std::size_t row_alignment)
    : io_(io), row_alignment_(row_alignment) {}

CaptureSession::~CaptureSession() {
  Close();
}

// A node that opens but can't capture is dropped again, so after a failure device_ is null and the
// later steps refuse.
SessionFailure CaptureSession::Open(const std::string& path) {
  Close();
  device_ = V4l2Device::Open(io_, path);
  if (!device_)
    return SessionFailure::kDevice;
  v4l2_capability capability{};
  if (!device_->QueryCapabilities(capability) || !IsCaptureNode(capability)) {
    device_.reset();
    return SessionFailure::kDevice;
  }
  return SessionFailure::kNone;
}

std::vector<std::uint32_t> CaptureSession::UsableFormats() {
  std::vector<std::uint32_t> formats;
  if (!device_)
    return formats;
  for (std::uint32_t index = 0;; ++index) {
    v4l2_fmtdesc description{};
    description.index = index;
    description.type = kCaptureType;
    // The driver numbers its formats from 0 and fails the call past the last one; that failure is
    // the normal end of the list.
    if (device_->Ioctl(VIDIOC_ENUM_FMT, &description) < 0)
      break;
    if (PreferenceRank(description.pixelformat) >= 0 &&
        std::ranges::find(formats, description.pixelformat) == formats.end())
      formats.push_back(description.pixelformat);
  }
  std::ranges::sort(formats, {}, PreferenceRank);
  return formats;
}

std::vector<FrameSize> CaptureSession::FrameSizes(std::uint32_t pixel_format) {
  std::vector<FrameSize> sizes;
  if (!device_)
    return sizes;
  for (std::uint32_t index = 0;; ++index) {
    v4l2_frmsizeenum size{};
    size.index = index;
    size.pixel_format = pixel_format;
    if (device_->Ioctl(VIDIOC_ENUM_FRAMESIZES, &size) < 0)
      break;
    if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
      sizes.push_back(
          {static_cast<int>(size.discrete.width), static_cast<int>(size.discrete.height)});
      continue;
    }
    // A range: its two ends are the sizes worth offering.
    sizes.push_back(
        {static_cast<int>(size.stepwise.min_width), static_cast<int>(size.stepwise.min_height)});
    sizes.push_back(
        {static_cast<int>(size.stepwise.max_width), static_cast<int>(size.stepwise.max_height)});
    // A stepwise or continuous range is described by a single entry, so there is nothing further
    // to ask for.
    break;
  }
  return sizes;
}

// An explicit pixel format is taken without checking it against the usable ones. Otherwise the
// best-ranked format that lists exactly the wanted size wins: if the first offers only 640x480 and
// the second 1280x720, asking for 1280x720 picks the second. When none lists it, the best-ranked
// format stays and the driver settles the size.
SessionFailure CaptureSession::ChooseFormat(std::optional<FrameSize> size,
                                            std::optional<std::uint32_t> pixel_format,
                                            v4l2_format& current, std::uint32_t& chosen) {
  current = {};
  current.type = kCaptureType;
  if (device_->Ioctl(VIDIOC_G_FMT, &current) < 0)
    return SessionFailure::kReadFormat;
  if (pixel_format) {
    chosen = *pixel_format;
    return SessionFailure::kNone;
  }
  const std::vector<std::uint32_t> usable = UsableFormats();
  if (usable.empty())
    return SessionFailure::kFormat;
  chosen = usable.front();
  if (size) {
    for (std::uint32_t format : usable) {
      const std::vector<FrameSize> sizes = FrameSizes(format);
      if (std::ranges::find(sizes, *size) != sizes.end()) {
        chosen = format;
        break;
      }
    }
  }
  return SessionFailure::kNone;
}

SessionFailure CaptureSession::SetFormat(const v4l2_format& current, std::uint32_t pixel_format,
                                         std::optional<FrameSize> size) {
  v4l2_format wanted{};
  wanted.type = kCaptureType;
  wanted.fmt.pix.width = size ? static_cast<std::uint32_t>(size->width) : current.fmt.pix.width;
  wanted.fmt.pix.height = size ? static_cast<std::uint32_t>(size->height) : current.fmt.pix.height;
  wanted.fmt.pix.pixelformat = pixel_format;
  wanted.fmt.pix.field = V4L2_FIELD_ANY;
  // The driver writes back what it will really deliver, which may differ from the request, so
  // format_ is filled from the answer.
  if (device_->Ioctl(VIDIOC_S_FMT, &wanted) < 0)
    return SessionFailure::kFormat;
  // The clamp keeps a huge unsigned size from turning negative in the cast, yet leaves it one past
  // the limit so it still counts as too large.
  const v4l2_pix_format& pix = wanted.fmt.pix;
  // Sizes beyond what a session takes are refused here, before anything is
  // allocated for them.
  format_ = {pix.pixelformat,
             static_cast<int>(std::min<std::uint32_t>(pix.width, kMaxFrameSide + 1)),
             static_cast<int>(std::min<std::uint32_t>(pix.height, kMaxFrameSide + 1)),
             pix.bytesperline, pix.sizeimage};
  return SessionFailure::kNone;
}

SessionFailure CaptureSession::Configure(std::optional<FrameSize> size,
                                         std::optional<std::uint32_t> pixel_format) {
  // The old buffers must go first: V4L2 drivers refuse a new format while buffers are allocated.
  Release();
  if (!device_)
    return SessionFailure::kDevice;
  v4l2_format current{};
  std::uint32_t chosen = 0;
  if (const SessionFailure failure = ChooseFormat(size, pixel_format, current, chosen);
      failure != SessionFailure::kNone)
    return failure;
  if (const SessionFailure failure = SetFormat(current, chosen, size);
      failure != SessionFailure::kNone)
    return failure;
  ConverterStatus status = ConverterStatus::kReady;
  const OutputLayout layout = MakeOutputLayout(format_.width, format_.height, row_alignment_);
  auto converter = MakeFrameConverter(format_, layout, status);
  if (!converter)
    return FailureOf(status);
  auto buffers = MappedBuffers::Allocate(*device_, kStreamingBuffers);
  if (!buffers)
    return SessionFailure::kDevice;
  // Members are set only once every step has succeeded. After a failure buffers_ stays null, and
  // Start refuses.
  layout_ = layout;
  converter_ = std::move(converter);
  buffers_ = std::move(buffers);
  return SessionFailure::kNone;
}

// The sink is held by reference and must outlive the thread, so keep it until Stop has returned.
// If the session is already streaming, the call succeeds and the sink passed in is ignored.
SessionFailure CaptureSession::Start(FrameSink& sink) {
  if (IsStreaming())
    return SessionFailure::kNone;
  // A thread that ended by itself after a lost stream still has to be joined; assigning over a
  // joinable std::thread would terminate the program.
  Stop();
  if (!buffers_ || IsLost())
    return SessionFailure::kStreamOn;
  std::uint32_t type = kCaptureType;
  if (!buffers_->QueueAll() || device_->Ioctl(VIDIOC_STREAMON, &type) < 0) {
    // Give back what was queued, so a later Start begins from a clean set.
    device_->Ioctl(VIDIOC_STREAMOFF, &type);
    return SessionFailure::kStreamOn;
  }
  // Both flags are reset before the thread exists, or it could see the old stop request and leave
  // at once.
  stop_ = false;
  finished_ = false;
  thread_ = std::thread([this, &sink] { Run(sink); });
  return SessionFailure::kNone;
}

// Must not be called from a sink callback: those run on the capture thread, which can't join
// itself.
void CaptureSession::Stop() {
  if (!thread_.joinable())
    return;
  // Set before the stream ends, so the thread takes the errors that follow as a stop and doesn't
  // report a lost stream.
  stop_ = true;
  std::uint32_t type = kCaptureType;
  // Ending the stream wakes the thread's wait for a buffer at once; once the
  // thread has gone, the second call takes back the buffer it may have queued
  // again meanwhile.
  device_->Ioctl(VIDIOC_STREAMOFF, &type);
  thread_.join();
  device_->Ioctl(VIDIOC_STREAMOFF, &type);
}

void CaptureSession::Release() {
  // The thread uses the buffers and the converter, so it has to be gone before they are freed.
  Stop();
  buffers_.reset();
  converter_.reset();
  layout_ = {};
  format_ = {};
}

void CaptureSession::Close() {
  Release();
  device_.reset();
}

void CaptureSession::Run(FrameSink& sink) {
  while (!stop_.load()) {
    short revents = 0;
    const int ready = device_->Poll(POLLIN, kPollTimeoutMs, revents);
    if (stop_.load())
      break;
    // A timeout or an interrupting signal is no fault; the loop just checks stop_ again.
    if (ready == 0 || (ready < 0 && errno == EINTR))
      continue;
    v4l2_buffer buffer{};
    buffer.type = kCaptureType;
    buffer.memory = V4L2_MEMORY_MMAP;
    // After a failed poll the dequeue is skipped, and errno still belongs to the poll.
    if (ready < 0 || device_->Ioctl(VIDIOC_DQBUF, &buffer) < 0) {
      if (ready > 0 && errno == EAGAIN)
        continue;
      // Stop may have ended the stream since the check above, which makes the dequeue fail without
      // any loss.
      if (stop_.load())
        break;
      // The device went away, or its stream broke beyond repair.
      device_->MarkLost();
      sink.StreamLost();
      break;
    }
    HandOver(buffer, sink);
    // The buffer goes back even when its frame was dropped; otherwise the driver would run out of
    // buffers to fill.
    if (device_->Ioctl(VIDIOC_QBUF, &buffer) < 0 && !stop_.load()) {
      device_->MarkLost();
      sink.StreamLost();
      break;
    }
  }
  finished_ = true;
}

void CaptureSession::HandOver(const v4l2_buffer& buffer, FrameSink& sink) {
  // Frames the device marks as broken, and byte counts that are empty or run
  // past the buffer, are dropped; the stream goes on.
  const std::span<const std::uint8_t> mapped = buffers_->Buffer(buffer.index);
  if (mapped.empty() || (buffer.flags & V4L2_BUF_FLAG_ERROR) != 0 || buffer.bytesused == 0 ||
      buffer.bytesused > mapped.size())
    return;
  // Only the bytes the device filled are converted, not the whole mapping. A frame that fails here
  // or above doesn't advance sequence_, so the sink sees no gap in the numbers.
  if (!converter_->Convert(mapped.first(buffer.bytesused), sink.FrameBuffer()))
    return;
  // Seconds and microseconds become one value: 12 s and 500000 us give 12.5.
  const double time_s = static_cast<double>(buffer.timestamp.tv_sec) +
                        static_cast<double>(buffer.timestamp.tv_usec) / 1e6;
  sink.FrameReady(++sequence_, time_s);
}

}  // namespace video_device
