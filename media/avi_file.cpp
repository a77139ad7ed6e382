/*
 * Records frames into one AVI file through an AviWriter and finishes it at the rate at which the
 * frames arrived. One mutex covers opening, writing and finishing, while the atomic open flag
 * turns a writer away without waiting. The close thread finishes nothing itself: it waits for the
 * lock and posts a message, so Close must still follow.
 */
#include "media/avi_file.h"

#include "platform/clock.h"

namespace media {
namespace {

// The AVI close thread's message to the window that called CloseAsync.
constexpr UINT WM_AVI_CLOSED = 0xB00;

}  // namespace

CAviFile::CAviFile() = default;

CAviFile::~CAviFile() {
  Close();
}

int CAviFile::Open(const std::string& path, int width, int height) {
  // Joined before the lock is taken: the close thread needs the same lock, so joining while
  // holding it would deadlock.
  JoinCloseThread();
  std::lock_guard lock(lock_);
  writer_.reset();
  frame_count_ = 0;
  error_.clear();
  if (path.empty() || width <= 0 || height <= 0) {
    error_ = "no file name or no picture size";
    return 0;
  }
  path_ = path;
  AviWriter::Settings settings;
  settings.path = path;
  settings.code = compressor_;
  settings.width = width;
  settings.height = height;
  settings.rate = rate_;
  settings.free_space = free_space_;
  settings.disk_write = disk_write_;
  writer_ = AviWriter::Open(settings, error_);
  if (!writer_)
    return 0;
  width_ = writer_->Width();
  height_ = writer_->Height();
  open_ = true;
  return 1;
}

int CAviFile::SetRate(int rate) {
  if (rate == 0)
    return 0;
  rate_ = rate;
  return 1;
}

FourCC CAviFile::SetCompressor(FourCC code) {
  compressor_ = ChooseCompressor(code).code;
  return compressor_;
}

int CAviFile::WriteFrame(std::span<const std::uint8_t> pixels) {
  // After CloseAsync a writer does not queue up behind the close.
  if (!open_ || pixels.empty())
    return 0;
  std::lock_guard lock(lock_);
  // Checked again because a Close may have finished the writer while this thread waited for the
  // lock.
  if (!open_ || !writer_)
    return 0;
  if (!writer_->Write(pixels, error_)) {
    // What is stored stays; the file is finished when it is closed.
    open_ = false;
    return 0;
  }
  last_write_us_ = platform::CurrentClock().NowUs();
  if (frame_count_++ == 0)
    first_write_us_ = last_write_us_;
  return 1;
}

int CAviFile::Close() {
  JoinCloseThread();
  std::lock_guard lock(lock_);
  open_ = false;
  bool finished = true;
  kept_frames_ = 0;
  if (writer_) {
    std::string error;
    // N frames span N - 1 intervals: 11 frames written over 1000000 us give 10 frames a second.
    // Fewer than two frames give no rate.
    const std::optional<AviFrameRate> rate =
        RateOfFrames(frame_count_, first_write_us_, last_write_us_);
    finished = writer_->Finish(error, rate);
    // The writer is gone before KeepWrittenFrames reopens the file by its path and cuts it.
    writer_.reset();
    if (!finished) {
      error_ = error;
      kept_frames_ = KeepWrittenFrames(path_, rate);
    }
  }
  frame_count_ = 0;
  return finished ? 1 : 0;
}

void CAviFile::CloseAsync(HWND window) {
  // Assigning to a std::thread that is still joinable would terminate the program.
  JoinCloseThread();
  open_ = false;
  close_thread_ = std::thread([this, window] { AviCloseThreadProc(window); });
}

void CAviFile::AviCloseThreadProc(HWND window) {
  // Taking the lock waits for the write in progress.
  std::lock_guard lock(lock_);
  PostMessage(window, WM_AVI_CLOSED, 0, 0);
}

void CAviFile::JoinCloseThread() {
  if (close_thread_.joinable())
    close_thread_.join();
}

std::string CAviFile::LastError() const {
  std::lock_guard lock(lock_);
  return error_;
}

}  // namespace media
