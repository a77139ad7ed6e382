// The numbered messages of the USB camera windows (the frame, its preview
// window, its dialogs and pop-ups) and the busy states of the frame.
#pragma once

#include "platform/wintypes.h"

namespace camera_ui {

// wParam = background correction on; opens the camera and starts the preview.
constexpr UINT WM_CAMERA_INIT = 0x502;
// Stops the preview, saves the parameter team, closes the camera.
constexpr UINT WM_CAMERA_UNINIT = 0x503;
// wParam = shot index (sent by the snapshot thread).
constexpr UINT WM_CAMERA_SNAP = 0x504;
constexpr UINT WM_CAMERA_AUTO_WB = 0x505;
constexpr UINT WM_PROPERTY_DLG_CLOSED = 0x508;
constexpr UINT WM_CAMERA_READ_PARAMS = 0x512;
// wParam 1: a pop-up was activated or deactivated; 0: close the pop-ups.
constexpr UINT WM_EXPOSURE_POPUP = 0x514;
constexpr UINT WM_PARAMS_REFRESH = 0x515;
constexpr UINT WM_SAVE_CONFIG_DLG_CLOSED = 0x516;
constexpr UINT WM_SNAP_THREAD_DONE = 0x517;
// wParam 0 snapshot, 1 video; lParam = the path's text or 0.
constexpr UINT WM_FILE_SAVED = 0x518;
// wParam = brightness 0..255 (posted by the grab thread).
constexpr UINT WM_FRAME_BRIGHTNESS = 0x519;
// wParam = exposure in ms, or a step index in long-exposure mode.
constexpr UINT WM_SET_EXPOSURE = 0x522;
// lParam = the status text, owned by the message.
constexpr UINT WM_STATUS_TEXT = 0x523;
constexpr UINT WM_BLACK_BALANCE_RESET = 0x524;
constexpr UINT WM_RECORD_TIME_LIMIT = 0x527;
constexpr UINT WM_TOOLKIT_CREATECONTROL = 0x52F;
constexpr UINT WM_AVI_CLOSED = 0xB00;
// The frame moved (its areas close their pop-ups).
constexpr UINT WM_MOVE = 0x0003;

// The frame's busy states: a command that needs the camera alone does nothing
// unless the state is kIdle.
enum BusyState : int {
  kIdle = 0,
  kBusySnapshot = 1,
  kBusyAutoWhiteBalance = 3,
  kBusyAreaWhiteBalance = 4,
  kBusyExposurePopup = 6,
  kBusyPropertyDialog = 7,
  kBusyCaptureSettings = 8,
  kBusyVideoCut = 9,
  kBusyVideoRestore = 10,
  kBusyEnterFullScreen = 11,
  kBusyLeaveFullScreen = 12,
  kBusyRecording = 13,
  kBusyBlackBalance = 14,
};

}  // namespace camera_ui
