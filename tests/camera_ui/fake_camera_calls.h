// A camera library for the camera windows' tests: it plays any camera type id
// (the only way to reach the models that have no driver here), answers every
// call from a state the test scripts, and records the calls it was given.
//
// Setters store into the state, getters read from it; any call can be made to
// answer another result (SetResult), and then writes nothing. GrabFrame and
// Decode run scripted functions: by default a grab fills the frame with the
// state's raw value and a decode spreads each raw byte over the three bytes of
// its pixel, so a published frame is the decode of its raw frame.
//
// Safe to call from the preview's threads and the test's thread at once.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "camera_ui/core/camera_calls.h"

namespace camera_ui::test {

// Each override passes through Record under one mutex, which counts the call, logs it and looks up
// its scripted result. Call does only that; Answer also runs an effect on the shared state under
// the same lock, and Set and Get build that effect from a pointer to a State field. GrabFrame and
// Decode instead copy their function under the lock and run it after releasing it. A test scripts
// the state, results and functions first, lets the windows make their calls, then reads Log, Count
// and Current.
class FakeCameraCalls : public CameraCalls {
 public:
  // The defaults are what the getters report until a setter or Update changes them. Field types
  // matter: Set casts its int to the field's type, so an 8-bit field keeps only the low eight
  // bits.
  struct State {
    int width = 640;
    int height = 480;
    std::uint8_t decode_type = 4;
    int ae = 1;
    std::uint8_t ae_target = 100;
    unsigned exposure = 40;
    int row_time_us = 50;
    unsigned max_exposure = 0;
    std::uint16_t analog_gain = 1;
    int red = 64, green = 64, blue = 64;
    std::uint8_t gamma = 100;
    std::uint8_t contrast = 0;
    std::uint8_t saturation = 128;
    int enhance = 0;
    int monochrome = 0;
    int mirror[2] = {0, 0};
    int data_wide = 0;
    std::uint8_t frame_speed = 0;
    std::uint8_t speed_mode = 0;
    std::uint8_t light = 0;
    std::uint8_t b2rgb = 0;
    std::uint8_t team = 0;
    std::uint8_t raw_value = 100;  // what the default grab fills frames with
    // A successful Init sets this and UnInit clears it. No other call depends on it, so a grab is
    // answered before Init as well.
    bool open = false;
  };

  using GrabFunction = std::function<int(std::span<std::uint8_t> raw)>;
  using DecodeFunction = std::function<int(std::span<std::uint8_t> raw,
                                           std::span<std::uint8_t> rgb24, int width, int height)>;

  explicit FakeCameraCalls(int type) : type_(type) {}

  // --- script
  // Changes the state under the fake's lock (safe while threads run).
  void Update(const std::function<void(State&)>& change) {
    // The change runs with the lock held, so several fields switch as one step for the other
    // threads. It must not call back into the fake: the mutex is not recursive.
    std::lock_guard lock(mutex_);
    change(state_);
  }
  State Current() const {
    std::lock_guard lock(mutex_);
    return state_;
  }
  // Every later call of that name answers `result` (1 restores the normal answer).
  void SetResult(const std::string& call, int result) {
    std::lock_guard lock(mutex_);
    // Any value other than 1 also suppresses the call's effect on the state and on its output
    // arguments.
    results_[call] = result;
  }
  void SetGrab(GrabFunction grab) {
    std::lock_guard lock(mutex_);
    // A grab already running keeps its own copy of the old function. An empty function brings the
    // default fill back.
    grab_ = std::move(grab);
  }
  void SetDecode(DecodeFunction decode) {
    std::lock_guard lock(mutex_);
    decode_ = std::move(decode);
  }
  // Calls counted but not written to the log (the grab thread's).
  void Unlog(const std::string& call) {
    std::lock_guard lock(mutex_);
    // Affects later calls only; entries already in the log stay there.
    unlogged_.insert(call);
  }

  // --- record
  std::vector<std::string> Log() const {
    std::lock_guard lock(mutex_);
    return log_;
  }
  // The logged calls whose text starts with one of the prefixes, in order.
  std::vector<std::string> Log(std::initializer_list<std::string> prefixes) const {
    std::vector<std::string> out;
    // Log() takes the lock itself and returns a copy, so locking here as well would deadlock. An
    // entry that matches several prefixes still appears once. The prefix "Save" picks up both Save
    // and SaveParameter; "Save(" picks up Save alone.
    for (const std::string& entry : Log()) {
      if (std::ranges::any_of(prefixes, [&](const std::string& p) { return entry.starts_with(p); }))
        out.push_back(entry);
    }
    return out;
  }
  int Count(const std::string& call) const {
    std::lock_guard lock(mutex_);
    // Matches the exact name, not a prefix, and includes unlogged calls and calls scripted to
    // fail.
    const auto it = counts_.find(call);
    return it == counts_.end() ? 0 : it->second;
  }
  void ClearLog() {
    std::lock_guard lock(mutex_);
    // State, scripted results and the unlogged names survive, so a test can clear between steps
    // without scripting again.
    log_.clear();
    counts_.clear();
  }

  // --- CameraCalls
  CameraIdentity GetCameraID() override {
    Call("GetCameraID", {});
    return {type_, "Fake"};
  }
  std::uint8_t DecodeType() override {
    Call("DecodeType", {});
    // Call has released the lock by now, which Current needs in order to take it again. The value
    // comes from the state, so a scripted result does not alter it.
    return Current().decode_type;
  }
  int Registerpixel(HWND) override { return Call("Registerpixel", {}); }

  int Init(std::uint8_t mode, HWND, HWND) override {
    // Only the mode is logged, as in Init(1); the window handles are left out.
    return Answer("Init", {mode}, [](State& s) { s.open = true; });
  }
  int UnInit() override {
    return Answer("UnInit", {}, [](State& s) { s.open = false; });
  }
  int GrabFrame(std::span<std::uint8_t> raw) override {
    GrabFunction grab;
    State state;
    {
      std::lock_guard lock(mutex_);
      Record("GrabFrame", {});
      // Copied so that the function runs without the lock: it may then wait, or call Update and
      // Count on this fake, without blocking the other threads.
      grab = grab_;
      state = state_;
    }
    if (grab)
      return grab(raw);
    // Fills the smaller of image and buffer. With 640 x 480 that is 307200 bytes, and the rest of
    // a larger buffer stays as it was. The cast makes the product a size_t, not an int.
    const std::size_t n =
        std::min(raw.size(), static_cast<std::size_t>(state.width) * state.height);
    std::fill_n(raw.begin(), n, state.raw_value);
    return 1;
  }
  int Decode(std::span<std::uint8_t> raw, std::span<std::uint8_t> rgb24, int width,
             int height) override {
    DecodeFunction decode;
    {
      std::lock_guard lock(mutex_);
      Record("Decode", {});
      decode = decode_;
    }
    if (decode)
      return decode(raw, rgb24, width, height);
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    // Stops at the first of three limits: the image, the raw bytes, or room for a whole pixel.
    // With 8 output bytes, i = 1 passes (5 < 8) and i = 2 fails (8 < 8), so two pixels are written
    // and the last two bytes are untouched.
    for (std::size_t i = 0; i < pixels && i < raw.size() && 3 * i + 2 < rgb24.size(); ++i)
      rgb24[3 * i] = rgb24[3 * i + 1] = rgb24[3 * i + 2] = raw[i];
    return 1;
  }
  int CaptureFile(const char* base_name, int flags, int resolution) override {
    return Call("CaptureFile", {flags, resolution}, base_name);
  }
  int GetImageSize(int& width, int& height) override {
    // The outputs are written only on success; a scripted failure leaves the caller's values
    // alone. Capturing by reference works because Answer runs the effect before it returns.
    return Answer("GetImageSize", {}, [&](State& s) {
      width = s.width;
      height = s.height;
    });
  }
  int Save(unsigned type, const char* path, std::span<const std::uint8_t>, int width,
           int height) override {
    // The pixels are ignored and no file is written; the path, type and size can be checked in the
    // log.
    return Call("Save", {static_cast<int>(type), width, height}, path);
  }

  int SetAeState(int on) override { return Set("SetAeState", on, &State::ae); }
  int GetAeState(int& on) override { return Get("GetAeState", on, &State::ae); }
  // Recorded only: State has no field for it.
  int SetAWBState(int on) override { return Call("SetAWBState", {on}); }
  int SetAeTarget(int target) override { return Set("SetAeTarget", target, &State::ae_target); }
  int GetAeTarget(std::uint8_t& target) override {
    return Get("GetAeTarget", target, &State::ae_target);
  }
  int SetExposureTime(unsigned ms) override {
    return Set("SetExposureTime", static_cast<int>(ms), &State::exposure);
  }
  int GetExposureTime(unsigned& ms) override {
    return Get("GetExposureTime", ms, &State::exposure);
  }
  int GetRowTime(int& us) override { return Get("GetRowTime", us, &State::row_time_us); }
  unsigned GetMaxExposureTime() override {
    Call("GetMaxExposureTime", {});
    return Current().max_exposure;
  }
  int ReStartLongExpTime(int restart) override { return Call("ReStartLongExpTime", {restart}); }
  int SetAnalogGain(int gain) override { return Set("SetAnalogGain", gain, &State::analog_gain); }
  int GetAnalogGain(std::uint16_t& gain) override {
    return Get("GetAnalogGain", gain, &State::analog_gain);
  }
  int SetGain(std::uint16_t red, std::uint16_t green, std::uint16_t blue) override {
    // The three gains change under one lock, so GetGain cannot see a mix of old and new values.
    return Answer("SetGain", {red, green, blue}, [&](State& s) {
      s.red = red;
      s.green = green;
      s.blue = blue;
    });
  }
  int GetGain(int& red, int& green, int& blue) override {
    return Answer("GetGain", {}, [&](State& s) {
      red = s.red;
      green = s.green;
      blue = s.blue;
    });
  }

  int SetGamma(int gamma) override { return Set("SetGamma", gamma, &State::gamma); }
  int GetGamma(std::uint8_t& gamma) override { return Get("GetGamma", gamma, &State::gamma); }
  int SetContrast(int contrast) override { return Set("SetContrast", contrast, &State::contrast); }
  int GetContrast(std::uint8_t& contrast) override {
    return Get("GetContrast", contrast, &State::contrast);
  }
  int SetSaturation(int saturation) override {
    return Set("SetSaturation", saturation, &State::saturation);
  }
  int GetSaturation(std::uint8_t& saturation) override {
    return Get("GetSaturation", saturation, &State::saturation);
  }
  int SetColorEnhancement(int on) override {
    return Set("SetColorEnhancement", on, &State::enhance);
  }
  int GetColorEnhancement(int& on) override {
    return Get("GetColorEnhancement", on, &State::enhance);
  }
  int SetMonochrome(int on) override { return Set("SetMonochrome", on, &State::monochrome); }
  int GetMonochrome(int& on) override { return Get("GetMonochrome", on, &State::monochrome); }
  int SetMirror(int axis, int on) override {
    // The mask keeps any axis inside the two entries: 2 uses entry 0 and 3 uses entry 1. The log
    // shows the axis as it was passed.
    return Answer("SetMirror", {axis, on}, [&](State& s) { s.mirror[axis & 1] = on; });
  }
  int GetMirror(int axis, int& on) override {
    return Answer("GetMirror", {axis}, [&](State& s) { on = s.mirror[axis & 1]; });
  }
  int SetDataWide(int wide) override { return Set("SetDataWide", wide, &State::data_wide); }

  int SetFrameSpeed(int speed) override { return Set("SetFrameSpeed", speed, &State::frame_speed); }
  int GetFrameSpeed(std::uint8_t& speed) override {
    return Get("GetFrameSpeed", speed, &State::frame_speed);
  }
  int SetSpeedMode(int mode) override { return Set("SetSpeedMode", mode, &State::speed_mode); }
  int GetSpeedMode(std::uint8_t& mode) override {
    return Get("GetSpeedMode", mode, &State::speed_mode);
  }
  // SetResult, Count and Log compare plain strings, so tests must spell the name exactly as here;
  // another spelling simply never matches.
  int SetLightFrquency(int f) override { return Set("SetLightFrquency", f, &State::light); }
  int GetLightFrquency(std::uint8_t& f) override {
    return Get("GetLightFrquency", f, &State::light);
  }
  int SetB2RGBMode(int mode) override { return Set("SetB2RGBMode", mode, &State::b2rgb); }
  int GetB2RGBMode(std::uint8_t& mode) override { return Get("GetB2RGBMode", mode, &State::b2rgb); }

  int SaveParameter(int team) override { return Call("SaveParameter", {team}); }
  // Stores just the team number, which GetCurrentParameterTeam then reports; the other state
  // fields keep their values. SaveParameter does not change it.
  int ReadParameter(int team) override { return Set("ReadParameter", team, &State::team); }
  int GetCurrentParameterTeam(std::uint8_t& team) override {
    return Get("GetCurrentParameterTeam", team, &State::team);
  }

 private:
  // Counts (and logs) a call and gives its scripted result; lock held.
  int Record(const std::string& name, std::initializer_list<int> args, const char* text = nullptr) {
    // Counting comes before the unlogged test, so calls kept out of the log still show up in
    // Count.
    ++counts_[name];
    if (!unlogged_.contains(name)) {
      std::ostringstream entry;
      entry << name << '(';
      bool first = true;
      // Text goes first, in quotes, and clears the flag so that a comma precedes the first number:
      // Save("a.bmp",1,640,480). Without text the entry starts with the numbers.
      if (text != nullptr) {
        entry << '"' << text << '"';
        first = false;
      }
      for (int a : args) {
        entry << (first ? "" : ",") << a;
        first = false;
      }
      entry << ')';
      log_.push_back(entry.str());
    }
    // Looked up after logging, so a call scripted to fail is still in the record. A name without
    // an entry answers 1.
    const auto it = results_.find(name);
    return it == results_.end() ? 1 : it->second;
  }
  int Call(const std::string& name, std::initializer_list<int> args, const char* text = nullptr) {
    // Takes the lock itself, so it must not be used from an effect or from other code that already
    // holds it.
    std::lock_guard lock(mutex_);
    return Record(name, args, text);
  }
  // A call that changes or reads the state when it succeeds.
  template <typename F>
  int Answer(const std::string& name, std::initializer_list<int> args, F&& effect) {
    std::lock_guard lock(mutex_);
    const int result = Record(name, args);
    // The effect runs under the lock that covered the record, so the log's order is also the order
    // of the state changes. Effects should touch only the State they are given.
    if (result == 1)
      effect(state_);
    return result;
  }
  template <typename Field>
  int Set(const std::string& name, int value, Field State::*field) {
    // The log keeps the full value while the field gets the cast one: SetGamma(300) is logged as
    // such but stores 44 (300 - 256).
    return Answer(name, {value}, [&](State& s) { s.*field = static_cast<Field>(value); });
  }
  template <typename Out, typename Field>
  int Get(const std::string& name, Out& out, Field State::*field) {
    return Answer(name, {}, [&](State& s) { out = static_cast<Out>(s.*field); });
  }

  const int type_;
  // Mutable so that const readers such as Log, Count and Current can lock it. It guards the
  // members below; type_ never changes and needs no lock.
  mutable std::mutex mutex_;
  State state_;
  std::map<std::string, int> results_;
  std::map<std::string, int> counts_;
  // These calls come once per frame and would bury the other entries in the log.
  std::set<std::string> unlogged_{"GrabFrame", "Decode"};
  std::vector<std::string> log_;
  GrabFunction grab_;
  DecodeFunction decode_;
};

}  // namespace camera_ui::test
