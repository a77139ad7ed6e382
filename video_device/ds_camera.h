// The camera behind the QvDirectX exports: one video device opened by its
// index in the device list, streaming on its capture thread into the newest-
// frame slot, which callers fetch at their own pace. Its sizes and settings
// are what the resolution and property dialogs change.
//
// Control calls may come from any thread and are serialised; a fetch waits
// outside that lock, so stopping and closing never wait behind it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/messages.h"
#include "video_device/camera_control.h"
#include "video_device/capture_session.h"
#include "video_device/latest_frame.h"

namespace video_device {

class DsCamera {
 public:
  DsCamera();
  ~DsCamera();
  DsCamera(const DsCamera&) = delete;
  DsCamera& operator=(const DsCamera&) = delete;

  // The results are the exports' (1 done, 0 not).
  int Init(std::uint8_t index, HWND window);
  int Play();
  int Stop();
  int UnInit();
  int GetImageSize(int* width, int* height);
  // Copies a frame newer than the last one fetched (width x height x 3 bytes,
  // bottom-up blue-green-red), waiting up to a second for it.
  int GrabFrame(std::uint8_t* buffer);

  // Opened and its device still there.
  bool Ready();
  // Sizes of every usable format, largest first, without repeats.
  std::vector<FrameSize> AvailableSizes();
  FrameSize CurrentSize();
  // Streams at `size` in the preferred format that offers it, restarting
  // streaming when it ran. When the device refuses, the old format comes back
  // and the user is told. False then.
  bool ChangeResolution(FrameSize size);
  // The integer, boolean and menu settings with their current values.
  std::vector<CameraControl> Controls();
  // Sets a control at once; the errno of a refusal, or 0.
  int SetControl(std::uint32_t id, std::int32_t value);

  // Index meaning "no device chosen" (an empty selection).
  static constexpr std::uint8_t kNoSelection = 255;
  // How long a fetch waits for a new frame.
  static constexpr std::uint64_t kFrameWaitMs = 1000;

 private:
  bool ReadyLocked() const;
  void Restart(bool was_streaming);

  std::mutex mutex_;
  std::unique_ptr<CaptureSession> session_;
  HWND window_ = nullptr;
  LatestFrame frames_;
};

}  // namespace video_device
