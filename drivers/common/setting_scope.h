// The state a camera device keeps so that a frame grab never races a setting:
// how many settings are in progress, the lock that serialises them and a
// generation that changes whenever one starts or ends. A grab refuses to start
// while one is busy and rejects a frame whose read saw the generation change.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace drivers {

struct DeviceSettings {
  std::mutex mutex;
  std::atomic<int> busy{0};
  std::atomic<std::uint64_t> generation{0};
};

// Marks a setting in progress for its whole duration. It counts itself busy
// before waiting for the lock, so a grab that starts meanwhile already backs
// off; the generation moves both on entry and on exit.
class SettingScope {
 public:
  explicit SettingScope(DeviceSettings& state) : state_(state) {
    ++state_.busy;
    lock_ = std::unique_lock(state_.mutex);
    ++state_.generation;
  }
  ~SettingScope() {
    ++state_.generation;
    lock_.unlock();
    --state_.busy;
  }
  SettingScope(const SettingScope&) = delete;
  SettingScope& operator=(const SettingScope&) = delete;

 private:
  DeviceSettings& state_;
  std::unique_lock<std::mutex> lock_;
};

}  // namespace drivers
