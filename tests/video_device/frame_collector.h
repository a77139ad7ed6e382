// A FrameSink for tests: keeps a copy of every frame the capture thread
// delivers and lets the test wait (real time, bounded) for the n-th one.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "video_device/frame_converter.h"
#include "video_device/frame_sink.h"

class FrameCollector final : public video_device::FrameSink {
 public:
  explicit FrameCollector(const video_device::OutputLayout& layout)
      : buffer_(layout.PaddedBytes()) {}

  std::span<std::uint8_t> FrameBuffer() override { return buffer_; }
  void FrameReady(std::uint64_t sequence, double) override {
    std::lock_guard lock(mutex_);
    frames_.push_back(buffer_);
    sequences_.push_back(sequence);
    changed_.notify_all();
  }
  void StreamLost() override {
    std::lock_guard lock(mutex_);
    lost_ = true;
    changed_.notify_all();
  }

  // Waits until `count` frames arrived (or the stream was lost).
  bool WaitForFrames(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] {
      return frames_.size() >= count || lost_;
    }) && frames_.size() >= count;
  }
  bool WaitForLoss() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return lost_; });
  }
  std::vector<std::uint8_t> Frame(std::size_t i) {
    std::lock_guard lock(mutex_);
    return frames_.at(i);
  }
  std::size_t Count() {
    std::lock_guard lock(mutex_);
    return frames_.size();
  }

 private:
  std::vector<std::uint8_t> buffer_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::vector<std::uint8_t>> frames_;
  std::vector<std::uint64_t> sequences_;
  bool lost_ = false;
};
