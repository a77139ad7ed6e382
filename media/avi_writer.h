// One AVI file being written through FFmpeg: the avi muxer with one video
// stream, frames given as bottom-up BGR24 and either stored as they are
// (uncompressed, as Windows bitmaps keep them) or converted with libswscale
// to what the compressor's encoder takes and encoded.
//
// Not thread-safe: CAviFile serialises the calls.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "media/avi_headers.h"
#include "media/avi_output.h"
#include "media/video_compressors.h"

namespace media {

// Free bytes in the folder of a path; nothing when that cannot be told.
using FreeSpaceProbe = std::function<std::optional<std::uint64_t>(const std::string& path)>;

// The probe on the file system (statvfs).
std::optional<std::uint64_t> FolderFreeSpace(const std::string& path);

class AviWriter {
 public:
  struct Settings {
    std::string path;
    FourCC code = kUncompressedFourCC;
    int width = 0;  // of the frames given
    int height = 0;
    // Frames per 1000000 seconds.
    int rate = 10;
    FreeSpaceProbe free_space;  // empty: FolderFreeSpace
    DiskWrite disk_write;       // empty: write(2)
  };

  // Room kept free on the disk for the index and the closing headers; a
  // frame that would leave less is not written.
  static constexpr std::uint64_t kReserveBytes = 4u << 20;
  static constexpr std::uint64_t kIndexBytesPerFrame = 32;

  // Creates the file and writes its header. On failure: null, `error` says
  // why, and nothing is left on the disk.
  static std::unique_ptr<AviWriter> Open(const Settings& settings, std::string& error);
  ~AviWriter();
  AviWriter(const AviWriter&) = delete;
  AviWriter& operator=(const AviWriter&) = delete;

  // The size stored: the frames' size, or one less in a direction where the
  // encoder takes only even sizes.
  int Width() const;
  int Height() const;
  // The stream's time base as stored (seconds per frame = num / den).
  int TimeBaseNum() const;
  int TimeBaseDen() const;

  // Stores one bottom-up BGR24 frame of the size given at Open. False, with
  // `error` set, when it could not be stored; the frames before it stay.
  bool Write(std::span<const std::uint8_t> bgr24, std::string& error);

  // Writes the frames still inside the encoder, the index and the headers,
  // and closes the file; with `real_rate`, the headers then state that rate
  // instead of the one given at Open. False, with `error` set, when any of it
  // failed.
  bool Finish(std::string& error, std::optional<AviFrameRate> real_rate = std::nullopt);

 private:
  struct State;
  explicit AviWriter(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace media
