// The one object of a model driver library: the export layer forwards every
// operation to it. It owns the camera model (which makes the device and keeps
// what differs between the models: see camera_model.h), the frame buffers, the
// flat-field and levels state and the parameter-team state, and offers two ways to get
// frames: the synchronous route (GrabFrame into the caller's buffer, Decode on
// the caller's thread) and a free-running mode (Play) in which a grab thread
// and a processing thread hand frames over, draw each one through a display
// callback and post a message to a notify window. CaptureFile takes still
// frames into files.
//
// Threads and locks: the buffer lock guards the latest-frame slot and its
// freshness flag; the output lock is held for the whole of ProcessFrame (and
// the processing thread takes its next frame under it) and by
// the frame-data getters, so the pipeline never runs twice at once and a copy
// never sees half a frame. The buffer lock is only ever taken inside the output
// lock or alone, never the other way round. Init and
// UnInit must not run concurrently with other calls (the export layer's rule).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "drivers/common/auto_exposure.h"
#include "drivers/common/camera_device.h"
#include "drivers/common/camera_model.h"
#include "drivers/common/driver_model.h"
#include "drivers/common/image_correction.h"
#include "drivers/common/registry_key.h"
#include "platform/messages.h"
#include "platform/wintypes.h"

namespace drivers {

// The frame callback of the driver's user (QvVCamera): the output frame, which
// it may change in place; the result is ignored.
using CameraFrameCallback = int (*)(unsigned char* frame);

// The result codes of the driver exports, one meaning each:
//    1  done
//    0  nothing done in the current state (Play while playing, Stop while
//       stopped, Pause while stopped, GrabFrame while a setting is being sent
//       or when the frame is discarded, frame-data getters while not playing)
//    2  QwXomII only: the driver is not initialised (most operations)
//   -1  not initialised (QwXav always, QwXomII for some operations), Init
//       failed, or no device
//   -2  out of memory (frame buffers in Init, capture buffers in CaptureFile)
//   -3  GrabFrame: short USB read, a read that timed out or was cancelled, or a
//       setting was sent while the frame was being read
//   -4  SetLevelsValues: high below low
//   -5  CaptureFile: a file that was asked for could not be written (the
//       others are still written); SaveParameter: the team could not be
//       stored completely; callers pass it on or ignore it
//    8  GrabFrame: the frame does not begin with the frame marker
//    9  GrabFrame: a later 512-byte block of the frame begins with the marker
// CaptureFile without any successful grab writes nothing and returns the last
// grab's code (0, -3, 8 or 9).
//
// Driver result codes beyond the device's grab codes.
inline constexpr int kResultDone = 1;
inline constexpr int kResultNothingDone = 0;
inline constexpr int kResultNotInitialisedXomII = 2;
inline constexpr int kResultFailed = -1;  // not initialised (QwXav), Init failed, no device
inline constexpr int kResultOutOfMemory = -2;
inline constexpr int kResultLevelsReversed = -4;
// CaptureFile: a file that was asked for could not be written; SaveParameter:
// the team could not be stored completely.
inline constexpr int kResultWriteFailed = -5;

inline constexpr UINT WM_CAMERA_VIDEO = 1125;

// A frame buffer handed between the threads: its bytes (owned, or the caller's
// for Decode) and the unit (raw: bytes per sample; output: bytes per pixel).
struct ImageBuffer {
  std::span<std::uint8_t> bytes;
  int unit = 1;
  std::vector<std::uint8_t> storage;

  // An owned, zeroed buffer; null when memory runs out.
  static std::unique_ptr<ImageBuffer> Allocate(std::size_t size, int unit);
  static ImageBuffer View(std::uint8_t* data, std::size_t size, int unit);
};

class CCameraController {
 public:
  // Run states.
  static constexpr std::uint8_t kPlaying = 0;
  static constexpr std::uint8_t kPaused = 1;
  static constexpr std::uint8_t kStopped = 2;

  // Where free-running mode draws each output frame (bottom-up BGR, width x
  // height x 3 bytes); it stands in for drawing into the display window.
  using DisplayCallback =
      std::function<void(HWND display, std::span<const std::uint8_t> frame, int width, int height)>;

  static CCameraController* GetInstance();
  // The existing controller, or a new one for `model` (null when memory runs out).
  static CCameraController* CreateInstance(const DriverModel& model);
  static void DestroyInstance();

  explicit CCameraController(const DriverModel& model);
  virtual ~CCameraController();
  CCameraController(const CCameraController&) = delete;
  CCameraController& operator=(const CCameraController&) = delete;

  // --- lifecycle and frames
  int Init(HWND display, int mode, HWND notify, CameraFrameCallback callback);
  int UnInit();
  int Play();
  int Pause();
  int Stop();
  int GrabFrame(unsigned char* raw);
  int Decode(unsigned char* raw, unsigned char* output, int width, int height, int live_steps);
  int GetImageSize(int* width, int* height);
  int GetImageDataRGB24(unsigned char* buffer);
  int GetImageData(unsigned char* buffer);
  // Captures in `mode` as the model takes it (a model may keep its live mode).
  int CaptureFile(const char* base_name, int flags, int mode);

  // --- exposure and sensor
  int SetAeState(int on);
  int GetAeState(int* on);
  int SetAeTarget(int target);
  int GetAeTarget(BYTE* target);
  int SetExposureTime(std::uint32_t rows);
  int GetExposureTime(std::uint32_t* rows);
  int GetRowTime(float* microseconds);
  int SetAnalogGain(int gain);
  int GetAnalogGain(WORD* gain);
  int SetFrameSpeed(int speed);
  int GetFrameSpeed(BYTE* speed);
  int SetMirror(int axis, int on);
  int GetMirror(int axis, int* on);

  // --- picture, display and parameter teams
  int SetGamma(int gamma);
  int GetGamma(BYTE* gamma);
  int SetContrast(int contrast);
  int GetContrast(BYTE* contrast);
  int SaveParameter(int team);
  int ReadParameter(int team);
  int GetCurrentParameterTeam(BYTE* team);
  int SetVideoMessage(int message);
  int DisplayEnable(int on);

  // --- flat field and levels
  int CalcFlatFielding();
  int GetCalcFlatFieldingState(int* requested, int* done);
  int SetFlatFieldingState(int on);
  int GetFlatFieldingState(int* on);
  int SetLevelsValues(int low, int high);
  int GetLevelsValues(int* low, int* high);
  int SetAutoLevelsState(int on);
  int GetAutoLevelsState(int* on);
  int GetLevelsCounts(int* counts);

  // The hook the device runs on each output frame right after the pipeline.
  int InternalFrameCallback(std::uint8_t* frame);

  void SetDisplayCallback(DisplayCallback callback);
  std::uint8_t RunState() const { return run_state_.load(); }
  const DriverModel& Driver() const { return driver_; }
  // The model's own operations are reached through it (each library knows its
  // model's type).
  CCameraModel& Model() { return *model_; }
  CCameraDevice* Device() { return device_; }
  CAutoExposure& AutoExposure() { return model_->AutoExposure(); }

 private:
  void FreeDeviceAndBuffers();
  void StopThreads();
  std::size_t RawBufferBytes() const;
  std::size_t OutputBufferBytes() const;
  bool SwapLatest(std::unique_ptr<ImageBuffer>& holder, bool fresh);
  void GrabThreadProc();
  void ProcessThreadProc();
  void ProcessFrame(ImageBuffer& raw, ImageBuffer& output, int width, int height, int live_steps);
  void ProcessFrameLocked(ImageBuffer& raw, ImageBuffer& output, int width, int height,
                          int live_steps);
  void DrawFrame(const ImageBuffer& output);
  void ApplyLevels(ImageBuffer& output, int width, int height, int bytes_per_pixel);
  int CaptureInto(const char* base_name, int flags, ImageBuffer& raw, ImageBuffer& output,
                  int width, int height);
  int WriteCaptureFiles(const char* base_name, int flags, ImageBuffer& raw, ImageBuffer& output,
                        int width, int height);

  const DriverModel& driver_;
  const std::unique_ptr<CCameraModel> model_;
  // Made and owned by the model, from Init to UnInit.
  CCameraDevice* device_ = nullptr;
  std::atomic<std::uint8_t> run_state_{kStopped};
  std::uint8_t mode_ = 0;
  HWND display_window_ = nullptr;
  HWND notify_window_ = nullptr;
  std::atomic<int> video_message_{static_cast<int>(WM_CAMERA_VIDEO)};
  std::atomic<int> display_enable_{1};
  int output_width_ = 0;
  int output_height_ = 0;

  std::unique_ptr<ImageBuffer> grab_buffer_;
  std::unique_ptr<ImageBuffer> latest_;
  std::unique_ptr<ImageBuffer> processing_;
  std::unique_ptr<ImageBuffer> output_;
  bool latest_fresh_ = false;  // guarded by buffer_mutex_
  std::mutex buffer_mutex_;
  std::mutex output_mutex_;
  // Callers waiting for the output lock. The processing thread steps aside for
  // them between frames: the mutex is not fair, and with frames always ready it
  // would otherwise take the lock again before a waiting caller wakes.
  std::atomic<int> output_waiters_{0};
  std::thread grab_thread_;
  std::thread process_thread_;
  std::mutex display_mutex_;
  DisplayCallback display_callback_;
  BITMAPINFOHEADER output_header_{};

  std::atomic<std::uint8_t> current_team_{0};
  CRegistryKey registry_key_;

  // Image correction (flat field, levels); stateless.
  CImageCorrection correction_;
  // Flat field.
  std::atomic<int> flat_field_requested_{0};
  std::atomic<int> flat_field_done_{0};
  std::atomic<int> flat_field_enabled_{0};
  std::vector<std::uint16_t> flat_field_table_;

  // Levels.
  std::mutex levels_mutex_;
  int levels_low_ = 0;
  int levels_high_ = 255;
  std::atomic<int> auto_levels_{0};
  std::array<int, 256> levels_histogram_{};

  // Automatic exposure (the model runs its own variant). A step holds
  // ae_mutex_ from reading the state to writing the exposure, and switching
  // it off takes the lock too: once off, no step under way can still write
  // an exposure over the one set next.
  std::mutex ae_mutex_;
  std::atomic<int> ae_state_{0};
  std::atomic<std::uint8_t> ae_target_{100};
};

}  // namespace drivers
