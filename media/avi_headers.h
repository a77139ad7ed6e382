// The fields of a written AVI file's headers that the recording sets after
// the fact. A recording's real frame rate is known only once its last frame
// is in, while the headers go first: the finished file gets the rate in its
// main header (microseconds per frame) and in its video stream header
// (rate / scale frames a second), the two places players and FFmpeg read.
// A file that could not be finished (the disk filled while its index was
// written) gets sizes and frame counts that match the frames on the disk,
// all changed in place, so that it needs no room the disk no longer has.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace media {

// rate / scale frames a second, as the stream header keeps it.
struct AviFrameRate {
  std::uint32_t rate = 0;
  std::uint32_t scale = 1;
  bool operator==(const AviFrameRate&) const = default;
};

// The rate frames were written at: the intervals between the first and the
// last frame over the time between them (microseconds on one clock). Nothing
// for fewer than two frames or no time between them.
std::optional<AviFrameRate> RateOfFrames(std::int64_t frames, std::uint64_t first_us,
                                         std::uint64_t last_us);

// Writes `rate` into the headers of the AVI file at `path` (the main header
// and the first video stream's). False, with `error` set, when the file
// cannot be read or written or has no such headers; the file is then as it
// was, or has only the first of the two fields changed.
bool SetAviFrameRate(const std::string& path, AviFrameRate rate, std::string& error);

// For a file whose writing stopped before its index and headers were done:
// cuts it after the last frame that is whole on the disk and makes the
// headers' sizes and frame counts (and, given, the rate) say what is there,
// so the frames play without an index. The frames kept; 0 when nothing
// could be changed (the file is then as it was, or cut after its last whole
// frame).
int KeepWrittenFrames(const std::string& path, std::optional<AviFrameRate> rate);

}  // namespace media
