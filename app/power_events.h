// Tells the main frame when the machine goes to sleep and when it wakes up,
// from logind's PrepareForSleep signal on the system bus, as the power
// broadcasts a window gets (WM_POWERBROADCAST with suspend or automatic
// resume). Without a system bus (containers, build machines) nothing is sent.
#pragma once

#include <QObject>

#include "platform/messages.h"

class PowerEvents : public QObject {
  Q_OBJECT

 public:
  explicit PowerEvents(HWND target);

  // Whether the signal is being listened to.
  bool IsListening() const { return listening_; }

 public slots:
  // true: the machine is about to sleep; false: it has woken up.
  void OnPrepareForSleep(bool start);

 private:
  HWND target_;
  bool listening_ = false;
};
