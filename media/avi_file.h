// One AVI file a camera window records into, frame by frame (reading one
// back is AviFrameFile's).
//
// Writing: Open creates the file with one video stream through the chosen
// compressor (SetRate and SetCompressor before); WriteFrame appends a
// bottom-up BGR24 frame; Close writes the index and closes the file.
// Threads: the display thread writes while the UI thread stops and closes,
// so writing and closing take the file's lock: a close waits for the write in
// progress, and a write after CloseAsync returns 0 at once. CloseAsync hands
// the close to a short-lived thread that waits for the lock and posts
// WM_AVI_CLOSED to a window, which then calls Close on its own thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>

#include "media/avi_writer.h"
#include "media/video_compressors.h"
#include "platform/messages.h"

namespace media {

class CAviFile {
 public:
  // Frames per 1000000 seconds until SetRate.
  static constexpr int kDefaultRate = 10;

  CAviFile();
  ~CAviFile();
  CAviFile(const CAviFile&) = delete;
  CAviFile& operator=(const CAviFile&) = delete;

  // 1 when the file is made and frames may be written; 0 for an empty path,
  // a size of 0, or a file that could not be made (LastError says why; no
  // file is left behind). The stored size is the given one, or one less in
  // a direction where the encoder takes only even sizes (Width, Height).
  int Open(const std::string& path, int width, int height);
  // Frames per 1000000 seconds (12500000 plays at 12.5 frames a second)
  // until the file is finished; 0 is ignored and returns 0.
  int SetRate(int rate);
  // Takes the compressor for the next Open: a code that cannot be written
  // here selects uncompressed. Returns the code taken.
  FourCC SetCompressor(FourCC code);
  // Appends a bottom-up BGR24 frame of the opened size. 1 when stored; 0 when
  // not open, without pixels, or when the store failed (the disk is full, the
  // file cannot be written: LastError says which); after a failure nothing
  // more is written and Close keeps the frames stored before.
  int WriteFrame(std::span<const std::uint8_t> pixels);
  // Frames stored since Open.
  int GetFrameCount() const { return frame_count_.load(); }
  // After a Close that failed: the frames that stayed on the disk and play.
  int KeptFrames() const { return kept_frames_.load(); }
  // Waits for a write in progress, finishes and closes the file (so its
  // frames play at the rate they were written at: the frames' intervals
  // over the time from the first write to the last). 1 when the file was finished or none was open;
  // 0 when finishing failed (LastError says why): the frames that reached the disk then stay
  // playable where the file allows it (KeptFrames).
  int Close();
  // Stops writing now and lets a thread wait for the write in progress; it
  // then posts WM_AVI_CLOSED to `window`, whose handler calls Close.
  void CloseAsync(HWND window);

  bool IsOpen() const { return open_.load(); }
  // The stored frame size (after Open).
  int Width() const { return width_; }
  int Height() const { return height_; }
  FourCC Compressor() const { return compressor_; }
  int Rate() const { return rate_; }
  const std::string& Path() const { return path_; }
  // What went wrong last (empty when nothing did).
  std::string LastError() const;
  // Where free space is looked up, and how bytes are written (tests stand
  // in a small or failing disk).
  void SetFreeSpaceProbe(FreeSpaceProbe probe) { free_space_ = std::move(probe); }
  void SetDiskWrite(DiskWrite write) { disk_write_ = std::move(write); }

 private:
  void AviCloseThreadProc(HWND window);
  void JoinCloseThread();

  // Guards the writer, the frame counter's meaning, the write times and the
  // error text.
  mutable std::mutex lock_;
  std::unique_ptr<AviWriter> writer_;
  std::atomic<bool> open_{false};
  std::atomic<int> frame_count_{0};
  std::atomic<int> kept_frames_{0};
  std::uint64_t first_write_us_ = 0;  // on the platform clock
  std::uint64_t last_write_us_ = 0;
  std::string error_;
  std::thread close_thread_;

  int rate_ = kDefaultRate;
  FourCC compressor_ = kUncompressedFourCC;
  FreeSpaceProbe free_space_;
  DiskWrite disk_write_;
  std::string path_;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace media
