// The camera start of the main frame: which camera library calls it makes,
// and which window an attached camera gets.
#pragma once

#include <memory>
#include <string>

#include "camera_api/qvvcamera.h"

// The identity calls of the camera library the camera start makes; the
// program calls libQvVCamera.so, tests a fake.
class CameraLibrary {
 public:
  virtual ~CameraLibrary() = default;
  virtual int ReflashCamera() = 0;
  virtual CameraIdInfo GetCameraID() = 0;
  virtual int SetCamera(int id) = 0;
};

// The library the program links.
std::unique_ptr<CameraLibrary> MakeQvVCameraLibrary();

enum class CameraWindowKind {
  kNone,         // no window for this camera in this mode
  kUsb,          // the USB camera window
  kVideoDevice,  // the video-device camera window (id 0)
};

// Id -1 and id 29 mean that there is no camera to open.
bool IsNoCamera(int id);

// The window an id gets. In long-exposure mode only the slow-scan models
// (10 to 14, 16, 17, 21, 23 to 25, 36, 37) get one; otherwise id 0 opens the
// video-device window and 1 to 37 the USB window.
CameraWindowKind CameraWindowFor(bool long_exposure, int id);

// What the camera start says when an attached camera gets no window: in
// long-exposure mode, that the camera has no such mode; otherwise, that
// Orvex cannot open it.
std::string NoWindowText(bool long_exposure, const CameraIdInfo& camera);
