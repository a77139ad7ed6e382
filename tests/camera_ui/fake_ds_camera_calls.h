// A video-device camera library for tests: it records the calls of the
// window's thread in order, lists its devices, and plays a webcam whose
// frames are one grey level each (the frame's number, wrapping at 256) or a
// level the test sets. The grab thread's frames are counted, not logged.
#pragma once

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "camera_ui/core/ds_camera_calls.h"
#include "platform/wintypes.h"

namespace camera_ui::test {

class FakeDSCameraCalls final : public DSCameraCalls {
 public:
  std::vector<std::string> devices{"Lab Webcam", "HD Camera"};
  int init_result = 1;
  int play_result = 1;
  int width = 64;
  int height = 48;
  bool size_readable = true;
  // The size the device switches to in Resolution (0: it keeps its size).
  int next_width = 0;
  int next_height = 0;
  bool size_readable_after_resolution = true;
  int save_result = 1;
  // What a failed save leaves in errno, as the library's file calls would.
  int save_errno = 0;
  // Runs inside ImageSave, before the file is written (on the window's thread).
  std::function<void()> on_save;
  // Grabs answer this (0: the camera has gone).
  std::atomic<int> grab_result{1};
  // A grey level for every frame (-1: the frame's number).
  std::atomic<int> grey{-1};

  // Paces the frames: from the first call on, a grab returns a frame only
  // when one was delivered (waiting a moment of real time for it), else 0.
  void Deliver(int frames) {
    {
      std::lock_guard lock(mutex_);
      budget_ = std::max(budget_, 0) + frames;
    }
    delivered_.notify_all();
  }

  int Registerpixel(HWND combo_box) override {
    Log("Registerpixel");
    for (const std::string& name : devices)
      SendMessage(combo_box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    return 1;
  }
  int Init(std::uint8_t index, HWND) override {
    Log("Init " + std::to_string(index));
    return init_result;
  }
  int Play() override {
    Log("Play");
    return play_result;
  }
  int Stop() override {
    Log("Stop");
    return 1;
  }
  int UnInit() override {
    Log("UnInit");
    return 1;
  }
  int GetImageSize(int& w, int& h) override {
    Log("GetImageSize");
    if (!size_readable)
      return 0;
    w = width;
    h = height;
    return 1;
  }
  int GrabFrame(std::span<std::uint8_t> rgb24) override {
    {
      std::unique_lock lock(mutex_);
      if (budget_ >= 0) {
        if (!delivered_.wait_for(lock, std::chrono::milliseconds(2), [&] { return budget_ > 0; }))
          return 0;
        --budget_;
      }
    }
    const int number = ++grabs_;
    if (grab_result.load() != 1)
      return grab_result.load();
    const int level = grey.load() >= 0 ? grey.load() : number & 0xFF;
    std::memset(rgb24.data(), level, rgb24.size());
    return 1;
  }
  int ImageSave(std::span<const std::uint8_t> pixels, int type, int w, int h,
                const char* path) override {
    Log("ImageSave " + std::to_string(type) + " " + std::to_string(w) + "x" + std::to_string(h) +
        " " + path);
    saved_bytes_ = pixels.size();
    if (on_save)
      on_save();
    if (save_result == 1) {
      // A file is there afterwards, as the library's would be.
      std::ofstream file(path, std::ios::binary);
      file.write(reinterpret_cast<const char*>(pixels.data()),
                 static_cast<std::streamsize>(pixels.size()));
    }
    if (save_result != 1 && save_errno != 0)
      errno = save_errno;
    return save_result;
  }
  int Property() override {
    Log("Property");
    return 1;
  }
  int Resolution() override {
    Log("Resolution");
    if (next_width > 0) {
      width = next_width;
      height = next_height;
    }
    size_readable = size_readable_after_resolution;
    return 1;
  }

  std::vector<std::string> Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  void ClearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
  }
  int Grabs() const { return grabs_.load(); }
  std::size_t SavedBytes() const { return saved_bytes_; }

 private:
  void Log(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }

  mutable std::mutex mutex_;
  std::condition_variable delivered_;
  int budget_ = -1;  // -1: every grab gets a frame
  std::vector<std::string> calls_;
  std::atomic<int> grabs_{0};
  std::size_t saved_bytes_ = 0;
};

}  // namespace camera_ui::test
