/*
 * Saves, loads, applies and undoes per-pixel brightness percentages. Saving replaces the record
 * file while the old one is kept under a second name until the count is written; loading reads
 * that count, then at most that many records, and fills the camera record. Applying changes the
 * frame in place and can log the bytes it overwrites, which undoing then copies back. The same
 * applicability test runs on loading and on applying, because the latter accepts any list of
 * points.
 */
#include "camera_ui/core/back_correction.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "camera_ui/core/camera_calls.h"
#include "platform/atomic_file.h"
#include "platform/ini_file.h"
#include "platform/paths.h"

namespace camera_ui {
namespace {

// Built byte by byte, so neither the host's byte order nor alignment matters: 2C 01 00 00 gives
// 300. The casts to unsigned come before the shifts, so a high top byte is not shifted into an
// int's sign bit.
std::int32_t LittleEndian32(const std::uint8_t* bytes) {
  const std::uint32_t v =
      static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
      (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
  return static_cast<std::int32_t>(v);
}

// Record layout: x in bytes 0 to 3, y in 4 to 7, the percentages in 8 to 10, the spare byte in 11.
// EncodeRecords must write the same order.
BackCorrPoint DecodeRecord(const std::uint8_t* bytes) {
  BackCorrPoint point;
  point.x = LittleEndian32(bytes);
  point.y = LittleEndian32(bytes + 4);
  std::copy_n(bytes + 8, 3, point.percent);
  point.spare = bytes[11];
  return point;
}

void PutLittleEndian32(std::int32_t value, std::string& out) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// Writes field by field rather than copying the struct's memory, so the file does not depend on
// the compiler's padding or the machine's byte order.
std::string EncodeRecords(std::span<const BackCorrPoint> points) {
  std::string bytes;
  bytes.reserve(points.size() * kBackCorrRecordBytes);
  for (const BackCorrPoint& p : points) {
    PutLittleEndian32(p.x, bytes);
    PutLittleEndian32(p.y, bytes);
    for (std::uint8_t percent : p.percent)
      bytes.push_back(static_cast<char>(percent));
    bytes.push_back(static_cast<char>(p.spare));
  }
  return bytes;
}

bool WriteCountToIni(const std::string& section, const std::string& key, const std::string& value,
                     const std::string& path) {
  return WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), path.c_str()) != 0;
}

// Keeps the file that is at `path` now under a second name, so a later step
// that fails can put it back. False when there was nothing to keep.
bool KeepPrevious(const std::string& path, const std::string& kept) {
  namespace fs = std::filesystem;
  // A name left over from an earlier save would make the hard link fail, so it is removed first.
  std::error_code error;
  fs::remove(kept, error);
  if (!fs::exists(path, error))
    return false;
  // A link leaves the file at its own path and copies no data; the old contents stay reachable
  // through the second name once the path is replaced. Where linking fails, a real copy is made.
  fs::create_hard_link(path, kept, error);
  if (error)
    fs::copy_file(path, kept, fs::copy_options::overwrite_existing, error);
  return !error;
}

// The range checks keep the offset inside the frame, and refusing a percentage of 0 prevents a
// division by zero in ApplyBackCorrection.
bool Applicable(const BackCorrPoint& p, int width, int height) {
  return p.x >= 0 && p.x < width && p.y >= 0 && p.y < height &&
         std::ranges::none_of(p.percent, [](std::uint8_t v) { return v == 0; });
}

// Byte offset of an applicable point's pixel in a frame `width` pixels wide.
std::size_t PixelOffset(const BackCorrPoint& p, int width) {
  // With width 640, the point (2, 1) is at (2 + 640) * 3 = 1926. A negative coordinate would wrap
  // to a huge offset, hence the need to test Applicable first.
  return (static_cast<std::size_t>(p.x) + static_cast<std::size_t>(p.y) * width) * 3;
}

// How many points ahead the correction fetches a pixel: enough to cover a
// trip to memory, few enough that the fetched lines are still cached.
constexpr std::size_t kFetchAhead = 16;

}  // namespace

std::string BackCorrIniPath() {
  return platform::DataFolder() + "/BackCorr.ini";
}

std::string BackCorrRecordPath(int camera_id, int width, int height) {
  char name[64];
  // Three ints of up to 11 characters make a name of at most 47 characters, which fits the buffer.
  std::snprintf(name, sizeof name, "/Camera_%d_%d_%d.bin", camera_id, width, height);
  return platform::DataFolder() + name;
}

std::vector<BackCorrPoint> ReadBackCorrRecords(const std::string& path, int count, int width,
                                               int height) {
  std::vector<BackCorrPoint> points;
  std::ifstream file(path, std::ios::binary);
  if (!file || count <= 0)
    return points;
  std::array<std::uint8_t, kBackCorrRecordBytes> record{};
  // Counts records read, not records kept: of 10 with 2 inapplicable, 8 are returned. An
  // incomplete record at the end fails the read and is dropped.
  for (int i = 0; i < count; ++i) {
    // A file shorter than the count promises ends the list where it ends.
    if (!file.read(reinterpret_cast<char*>(record.data()), record.size()))
      break;
    const BackCorrPoint point = DecodeRecord(record.data());
    if (Applicable(point, width, height))
      points.push_back(point);
  }
  return points;
}

bool SaveBackCorrection(int camera_id, int width, int height, std::span<const BackCorrPoint> points,
                        const BackCorrCountWriter& write_count) {
  namespace fs = std::filesystem;
  if (!platform::EnsureFolder(platform::DataFolder()))
    return false;
  const std::string record_path = BackCorrRecordPath(camera_id, width, height);
  const std::string kept_path = record_path + ".previous";
  platform::AtomicFileWriter records(record_path);
  if (!records.IsOpen() || !records.Write(EncodeRecords(points)))
    return false;
  // Has to happen between writing and committing: earlier, a failed write would leave the second
  // name behind; later, the old contents would already be replaced.
  const bool kept = KeepPrevious(record_path, kept_path);
  if (!records.Commit()) {
    std::error_code error;
    fs::remove(kept_path, error);
    return false;
  }
  char section[32];
  char key[32];
  std::snprintf(section, sizeof section, "CAMERA_%d", camera_id);
  std::snprintf(key, sizeof key, "%d_%d", width, height);
  const BackCorrCountWriter write = write_count ? write_count : WriteCountToIni;
  // Say 40 records were stored and 55 are being saved. If this write fails, the ini file still
  // says 40, and the rename below brings the 40-record file back; with nothing kept, the new file
  // is removed.
  const bool counted = write(section, key, std::to_string(points.size()), BackCorrIniPath());
  std::error_code error;
  if (counted) {
    fs::remove(kept_path, error);
    return true;
  }
  // The count on disk still belongs to the records before.
  if (kept)
    fs::rename(kept_path, record_path, error);
  else
    fs::remove(record_path, error);
  return false;
}

void LoadBackCorrection(CameraParam& param, CameraCalls& calls, bool on) {
  // Cleared up front, so each early return below leaves the record saying that no correction is
  // available.
  param.pBackCorr.reset();
  param.nBackCorrCount = 0;
  param.BackCorrection = {0, 0};
  const int id = calls.GetCameraID().id;
  char section[32];
  char key[32];
  std::snprintf(section, sizeof section, "CAMERA_%d", id);
  std::snprintf(key, sizeof key, "%d_%d", param.nWidth, param.nHeight);
  const int count =
      static_cast<int>(GetPrivateProfileInt(section, key, 0, BackCorrIniPath().c_str()));
  if (count <= 0)
    return;
  auto points = ReadBackCorrRecords(BackCorrRecordPath(id, param.nWidth, param.nHeight), count,
                                    param.nWidth, param.nHeight);
  if (points.empty())
    return;
  // Taken from the list itself, as it can be shorter than the ini count, and before the next line
  // moves the list away.
  param.nBackCorrCount = static_cast<std::int32_t>(points.size());
  // The list is const and shared: a later load installs a new one, and whoever still holds the old
  // pointer keeps an unchanged list.
  param.pBackCorr = std::make_shared<const std::vector<BackCorrPoint>>(std::move(points));
  param.BackCorrection = {1, on ? 1 : 0};
}

void ApplyBackCorrection(std::span<std::uint8_t> rgb24, int width, int height,
                         std::span<const BackCorrPoint> points,
                         std::vector<CorrectedPixel>* originals) {
  if (originals != nullptr)
    originals->clear();
  for (std::size_t i = 0; i < points.size(); ++i) {
    // The points lie anywhere in a frame far larger than the caches: the
    // pixel of a point a few ahead is fetched while this one is corrected.
    if (i + kFetchAhead < points.size()) {
      const BackCorrPoint& ahead = points[i + kFetchAhead];
      // The test keeps the address calculation to real pixels. The prefetch is only a hint, so
      // skipping it costs time but never changes the result.
      if (Applicable(ahead, width, height))
        __builtin_prefetch(rgb24.data() + PixelOffset(ahead, width), 1);
    }
    const BackCorrPoint& p = points[i];
    if (!Applicable(p, width, height))
      continue;
    const std::size_t at = PixelOffset(p, width);
    // Width and height are the caller's word; this check holds the write within the buffer
    // actually passed.
    if (at + 3 > rgb24.size())
      continue;
    // Logged before the change, once per listing. A byte of 100 listed twice at 50 percent is
    // logged as 100, becomes 200, is logged as 200 and becomes 255; undoing in reverse gives 200,
    // then 100.
    if (originals != nullptr)
      originals->push_back({at, {rgb24[at], rgb24[at + 1], rgb24[at + 2]}});
    for (int c = 0; c < 3; ++c) {
      // A byte of 120 at 80 percent becomes 12000 / 80 = 150. A byte of 200 at 50 percent gives
      // 400, which is limited to 255 before the cast, as it would otherwise wrap to 144.
      const unsigned value = rgb24[at + c] * 100u / p.percent[c];
      rgb24[at + c] = static_cast<std::uint8_t>(std::min(value, 255u));
    }
  }
}

void UndoBackCorrection(std::span<std::uint8_t> rgb24, std::span<const CorrectedPixel> originals) {
  // Backwards: a pixel listed twice gets its first original back last.
  for (auto it = originals.rbegin(); it != originals.rend(); ++it) {
    // Entries that do not fit are skipped, so a log from a larger frame cannot write past the end
    // of this one.
    if (it->offset + 3 <= rgb24.size())
      std::copy_n(it->original, 3, rgb24.begin() + static_cast<std::ptrdiff_t>(it->offset));
  }
}

}  // namespace camera_ui
