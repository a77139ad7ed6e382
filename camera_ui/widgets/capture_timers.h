// A window's timers as the camera frames' capture code uses them: the
// program's are the window's own (WM_TIMER with the id); tests run them by
// hand.
#pragma once

#include "platform/wintypes.h"

namespace camera_ui {

class CaptureTimers {
 public:
  virtual ~CaptureTimers() = default;
  virtual void SetTimer(UINT id, int interval_ms) = 0;
  virtual void KillTimer(UINT id) = 0;
};

}  // namespace camera_ui
