// The start-up picture: a frameless window that stays on top, centred on the
// main frame's screen, shown while the main frame builds itself and gone a
// tenth of a second later (once the event loop runs) or at the first key or
// mouse-button press, whichever comes first. That press is eaten: it only
// dismisses the picture. The command line's "/nosplash" turns it off.
//
// One splash at most exists in the process; the flag and the pointer to it
// are the process's own. User-interface thread only.
#pragma once

#include <QImage>
#include <QWidget>
#include <memory>

#include "platform/wintypes.h"
#include "ui/framework/message_window.h"

class QEvent;
class QObject;

class CSplashScreenWnd : public QWidget, public ui::MessageWindow {
 public:
  // The picture (bitmap 216) and its timer.
  static constexpr UINT kBitmapId = 216;
  static constexpr UINT kTimerId = 1;
  static constexpr int kTimerMs = 100;

  ~CSplashScreenWnd() override;

  // Whether ShowSplash shows anything (the command line's choice).
  static void EnableSplash(BOOL enable);
  // Shows the splash over the parent's screen, unless it is turned off or one
  // is already shown.
  static void ShowSplash(QWidget* parent);
  // The splash shown now, or null.
  static CSplashScreenWnd* Current();
  // Every event of the application passes here first while a splash exists:
  // a key press or mouse-button press hides it and is eaten (true).
  static BOOL FilterAppMessage(QEvent* event);

  // Closes the splash (it deletes itself) and repaints the main window.
  void HideSplash();

  LRESULT WindowProc(const platform::Message& message) override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  class InputFilter;

  CSplashScreenWnd();
  // Loads the picture and makes the window over the parent; false when the
  // picture is missing.
  BOOL Create(QWidget* parent);

  QImage bitmap_;
  std::unique_ptr<InputFilter> filter_;
};
