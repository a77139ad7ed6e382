// A driver binding whose every slot records its call instead of reaching a
// library: "<id>:<slot>(<arguments>)", where <id> is the camera id whose
// binding the dispatch asked for. Out-parameters get `writes` (converted to
// their type) and every call answers `result`.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "camera_api/driver_loader.h"
#include "camera_api/frame_callback.h"

namespace testing_support {

// Stands in for the driver libraries and logs what the dispatch asks of them. RecordingDrivers
// notes the requested id and hands out its binding; a call through a slot then logs its arguments,
// fills its out-parameters and returns the preset result. Everything goes through one shared state
// that nothing here resets, so calls and settings carry over until a test clears them.
struct RecordingState {
  std::vector<std::string> calls;
  int result = 1;
  double writes = 7;
  // Values for the next out-parameters, one each, before `writes` applies.
  std::vector<double> next_writes;
  int bound_id = -100;
};

inline RecordingState& Recorded() {
  static RecordingState state;
  return state;
}

// Carries a string literal as a template argument, so each slot name yields its own plain function
// to point at.
template <std::size_t N>
struct SlotName {
  char text[N];
  constexpr SlotName(const char (&name)[N]) { std::copy_n(name, N, text); }
};

template <typename T>
std::string FormatArgument(T value) {
  // The specific types come before the generic pointer case, which would log them as just "p". A
  // null callback also gives "other-callback".
  if constexpr (std::is_same_v<T, camera_api::FrameCallback>) {
    return value == &camera_api::InvertFrameCallback ? "cb" : "other-callback";
  } else if constexpr (std::is_same_v<T, HWND>) {
    return "w" + std::to_string(reinterpret_cast<std::uintptr_t>(value));
  } else if constexpr (std::is_same_v<T, const char*>) {
    return value != nullptr ? "'" + std::string(value) + "'" : "null";
  } else if constexpr (std::is_pointer_v<T>) {
    return value != nullptr ? "p" : "null";
  } else {
    return std::to_string(+value);
  }
}

template <typename T>
void WriteOut(T value) {
  if constexpr (std::is_pointer_v<T> && !std::is_const_v<std::remove_pointer_t<T>> &&
                std::is_arithmetic_v<std::remove_pointer_t<T>>) {
    // Returns before the queue is touched, so a null pointer uses up no value. With next_writes
    // {3, 4}, three non-null int pointers receive 3, 4 and then 7, the default of `writes`.
    if (value == nullptr)
      return;
    double written = Recorded().writes;
    if (!Recorded().next_writes.empty()) {
      written = Recorded().next_writes.front();
      Recorded().next_writes.erase(Recorded().next_writes.begin());
    }
    *value = static_cast<std::remove_pointer_t<T>>(written);
  }
}

template <SlotName Name, typename Signature>
struct RecordingSlot;

template <SlotName Name, typename... Args>
struct RecordingSlot<Name, int(Args...)> {
  static int Call(Args... args) {
    std::string line = std::to_string(Recorded().bound_id) + ":" + Name.text + "(";
    bool first = true;
    ((line += (first ? "" : ",") + FormatArgument(args), first = false), ...);
    Recorded().calls.push_back(line + ")");
    (WriteOut(args), ...);
    return Recorded().result;
  }
};

class RecordingDrivers final : public camera_api::DriverBindingSource {
 public:
  RecordingDrivers() {
#define RECORDING_SLOT(slot, name, signature) \
  binding_.slot = &RecordingSlot<#slot, signature>::Call;
    QVV_DRIVER_OPERATIONS(RECORDING_SLOT)
#undef RECORDING_SLOT
  }
  // One binding serves every id, so a line carries the id of the latest For: after For(30) and
  // For(36), calls through either reference log 36.
  const camera_api::DriverBinding& For(int id) override {
    Recorded().bound_id = id;
    return binding_;
  }

 private:
  camera_api::DriverBinding binding_;
};

}  // namespace testing_support
