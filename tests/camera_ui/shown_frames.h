// The display thread's side of the capture tests: a frame sink that counts
// the frames shown and keeps a copy of the last one, or of every one when
// asked (small frames only: the simulated cameras' full-size frames are
// megabytes each).
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "camera_ui/core/display_sink.h"

namespace camera_ui::test {

class ShownFrames : public DisplaySink {
 public:
  explicit ShownFrames(bool keep_every_frame = false) : keep_every_(keep_every_frame) {}

  void Publish(const DisplayedFrame& frame) override {
    std::lock_guard lock(mutex_);
    if (!keep_every_)
      frames_.clear();
    frames_.emplace_back(frame.rgb24.begin(), frame.rgb24.end());
    ++count_;
  }
  std::size_t Count() const {
    std::lock_guard lock(mutex_);
    return count_;
  }
  std::vector<std::uint8_t> Last() const {
    std::lock_guard lock(mutex_);
    return frames_.empty() ? std::vector<std::uint8_t>{} : frames_.back();
  }
  // Frame n since the start; only when every frame is kept.
  std::vector<std::uint8_t> Frame(std::size_t n) const {
    std::lock_guard lock(mutex_);
    return frames_.at(n);
  }

 private:
  const bool keep_every_;
  mutable std::mutex mutex_;
  std::vector<std::vector<std::uint8_t>> frames_;
  std::size_t count_ = 0;
};

// A file in the test's own home folder (the working folder of every test run).
inline std::string InHome(const std::string& name) {
  return (std::filesystem::current_path() / name).string();
}

}  // namespace camera_ui::test
