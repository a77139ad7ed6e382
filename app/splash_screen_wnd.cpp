#include "app/splash_screen_wnd.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include "ui/framework/application.h"
#include "ui/framework/frame_window.h"
#include "ui/framework/view.h"
#include "ui/framework/window_messages.h"
#include "ui/resources/artwork.h"

namespace {

bool show_splash = false;
CSplashScreenWnd* current_splash = nullptr;

}  // namespace

// Sees every event of the application before its receiver does.
class CSplashScreenWnd::InputFilter : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    return CSplashScreenWnd::FilterAppMessage(event) != FALSE;
  }
};

CSplashScreenWnd::CSplashScreenWnd() {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("Splash"));
}

CSplashScreenWnd::~CSplashScreenWnd() {
  if (current_splash == this)
    current_splash = nullptr;
}

void CSplashScreenWnd::EnableSplash(BOOL enable) {
  show_splash = enable != FALSE;
}

CSplashScreenWnd* CSplashScreenWnd::Current() {
  return current_splash;
}

void CSplashScreenWnd::ShowSplash(QWidget* parent) {
  if (!show_splash || current_splash != nullptr)
    return;
  std::unique_ptr<CSplashScreenWnd> splash(new CSplashScreenWnd);
  current_splash = splash.get();
  if (!splash->Create(parent))
    return;  // its destructor clears the pointer again
  // From here the window deletes itself when it closes, or goes with its parent.
  splash.release()->repaint();
}

BOOL CSplashScreenWnd::Create(QWidget* parent) {
  bitmap_ = ui::res::Bitmap(kBitmapId);
  if (bitmap_.isNull())
    return FALSE;
  setParent(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  resize(bitmap_.size());
  // Centred on the screen the frame is on (the frame itself is not placed yet).
  QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    QRect place(QPoint(0, 0), bitmap_.size());
    place.moveCenter(screen->geometry().center());
    move(place.topLeft());
  }
  filter_ = std::make_unique<InputFilter>();
  qApp->installEventFilter(filter_.get());
  show();
  SetTimer(kTimerId, kTimerMs);
  return TRUE;
}

BOOL CSplashScreenWnd::FilterAppMessage(QEvent* event) {
  if (current_splash == nullptr)
    return FALSE;
  switch (event->type()) {
    case QEvent::ShortcutOverride:
      // Taken, so that no shortcut fires: the key press that follows hides
      // the splash and goes nowhere else.
      event->accept();
      return TRUE;
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
      current_splash->HideSplash();
      return TRUE;
    default:
      return FALSE;
  }
}

void CSplashScreenWnd::HideSplash() {
  // Gone for every caller at once; the object itself goes when the event
  // loop next deletes what was closed.
  if (current_splash == this)
    current_splash = nullptr;
  KillTimer(kTimerId);
  close();
  ui::Application* app = ui::Application::Instance();
  if (app != nullptr && app->MainWindow() != nullptr)
    app->MainWindow()->repaint();
}

LRESULT CSplashScreenWnd::WindowProc(const platform::Message& message) {
  if (message.msg == ui::WM_TIMER) {
    HideSplash();
    return 0;
  }
  return ui::MessageWindow::WindowProc(message);
}

void CSplashScreenWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, bitmap_);
}
