// The one-shot snapshot request of the video-device back end: the host asks
// for a BMP file of the next frame under a base name, and the grabber
// callback on the capture thread takes the request with the frame it sees.
// Name and request change together under one lock: two requests before the
// next frame give one file, under the later name.
#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace camera_api {

class SnapshotRequest {
 public:
  static constexpr int kNone = 0;
  static constexpr int kWriteBmp = 2;

  // Asks for the next frame under `base_name` (".bmp" is appended).
  void Set(std::string base_name);
  void Clear();
  int State() const;
  // The pending request's base name, cleared; nothing when none is pending.
  std::optional<std::string> Take();

 private:
  mutable std::mutex mutex_;
  int state_ = kNone;
  std::string base_name_ = "c:\\quorvel.bmp";
};

// The process-wide request.
SnapshotRequest& Snapshot();

}  // namespace camera_api
