// The video-device camera library's calls (libQvDirectX.so) behind one
// interface, as CameraCalls is for the USB cameras: the program binds the
// library, tests put in a fake that records the calls and plays a webcam.
// Results are the library's (1 = done).
//
// The preview's grab thread calls GrabFrame; the window's thread everything
// else. An implementation is safe to call from those two at once.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/messages.h"

namespace camera_ui {

class DSCameraCalls {
 public:
  virtual ~DSCameraCalls() = default;

  // Appends the device names to a combo box (CB_ADDSTRING), in index order.
  virtual int Registerpixel(HWND combo_box) = 0;
  // Opens device `index` (255: none chosen) for the drawing surface.
  virtual int Init(std::uint8_t index, HWND window) = 0;
  virtual int Play() = 0;
  virtual int Stop() = 0;
  virtual int UnInit() = 0;
  // Written only when the call succeeds.
  virtual int GetImageSize(int& width, int& height) = 0;
  // Fills `rgb24` (width x height x 3 bytes at least) with the newest frame,
  // bottom-up blue-green-red; waits for one up to the library's time-out.
  virtual int GrabFrame(std::span<std::uint8_t> rgb24) = 0;
  // Writes `pixels` at `path` as CaptureFileType `type`.
  virtual int ImageSave(std::span<const std::uint8_t> pixels, int type, int width, int height,
                        const char* path) = 0;
  // The device's own settings dialog, and its choice of capture sizes.
  virtual int Property() = 0;
  virtual int Resolution() = 0;
};

// The calls of libQvDirectX.so.
std::unique_ptr<DSCameraCalls> MakeQvDirectXCalls();

}  // namespace camera_ui
