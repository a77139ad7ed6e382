#include "camera_api/snapshot_request.h"

namespace camera_api {

void SnapshotRequest::Set(std::string base_name) {
  std::lock_guard lock(mutex_);
  base_name_ = std::move(base_name);
  state_ = kWriteBmp;
}

void SnapshotRequest::Clear() {
  std::lock_guard lock(mutex_);
  state_ = kNone;
}

int SnapshotRequest::State() const {
  std::lock_guard lock(mutex_);
  return state_;
}

std::optional<std::string> SnapshotRequest::Take() {
  std::lock_guard lock(mutex_);
  if (state_ == kNone)
    return std::nullopt;
  state_ = kNone;
  return base_name_;
}

SnapshotRequest& Snapshot() {
  // Never destroyed: the capture thread may still look at it while the
  // process exits.
  static auto& request = *new SnapshotRequest;
  return request;
}

}  // namespace camera_api
