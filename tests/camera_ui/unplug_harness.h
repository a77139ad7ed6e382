// Orvex with a simulated camera, put together as the program is, for the tests
// that pull the camera out while one of its window's dialogs is open: the
// window opens, the camera goes, the hot-plug listener's walk of the
// simulated bus sees it, and the main window closes the camera window. The
// camera is plugged in again for the next case. The
// user presses OK or Cancel in the dialog either at once (the window has not
// noticed yet) or once the window has closed; either way nothing may crash,
// the window goes, and the camera is let go.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "app/image_document_classes.h"
#include "app/main_frame.h"
#include "app/program_windows.h"
#include "app/qvview_app.h"
#include "camera_ui/core/camera_calls.h"
#include "camera_ui/core/camera_param.h"
#include "camera_ui/core/ds_camera_calls.h"
#include "camera_ui/listener/camera_listener.h"
#include "camera_ui/listener/device_departures.h"
#include "imaging/widgets/start_page.h"
#include "platform/clock.h"
#include "program/camera_windows.h"
#include "sim/simulated_bus.h"
#include "tests/ui/gui_test_util.h"
#include "ui/framework/command_bars.h"
#include "ui/framework/scripted_dialog_service.h"

namespace camera_ui::test {

// When the user presses OK or Cancel after the camera went out.
struct Moment {
  bool ok;
  bool after_close;  // else at once, before the window has noticed
};
inline constexpr Moment kMoments[] = {{true, false}, {false, false}, {true, true}, {false, true}};

inline std::ostream& operator<<(std::ostream& out, const Moment& m) {
  return out << (m.ok ? "OK" : "Cancel") << (m.after_close ? " after the close" : " at once");
}

// Clicks the shown dialog's "OK" or "Cancel" button; false when the dialog
// has gone or shows no such button.
inline bool Press(QWidget* dialog, bool ok) {
  if (dialog == nullptr || !dialog->isVisible())
    return false;
  const QString wanted = ok ? QStringLiteral("OK") : QStringLiteral("Cancel");
  for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
    if (button->isVisible() && button->text().remove(QLatin1Char('&')) == wanted) {
      button->click();
      return true;
    }
  }
  return false;
}

// Acts on the modal dialog that the next exec() shows: a library's own
// dialog, which does not go through the dialog service.
inline void WhenModalShown(std::function<void(QDialog&)> act) {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr)
      return;
    timer->stop();
    timer->deleteLater();
    act(*dialog);
  });
  timer->start(5);
}

// The real clock, run faster: the listener's walks, the camera's waits and
// its frames come that many times as often.
class FastClock final : public platform::Clock {
 public:
  static constexpr std::uint64_t kScale = 5;

  std::uint64_t NowMs() const override { return NowUs() / 1000; }
  std::uint64_t NowUs() const override {
    const auto real = std::chrono::steady_clock::now() - start_;
    return static_cast<std::uint64_t>(
               std::chrono::duration_cast<std::chrono::microseconds>(real).count()) *
           kScale;
  }
  void SleepMs(std::uint64_t ms) override {
    std::this_thread::sleep_for(std::chrono::microseconds(ms * 1000 / kScale));
  }
  bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                 std::uint64_t deadline_ms, const std::function<bool()>& done) override {
    for (;;) {
      if (done())
        return true;
      const std::uint64_t now = NowMs();
      if (now >= deadline_ms)
        return false;
      cv.wait_for(lock, std::chrono::microseconds((deadline_ms - now) * 1000 / kScale + 1));
    }
  }

 private:
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

class UnplugHarness {
  // The hot-plug listener as the program installs it.
  class Listener final : public CameraListener {
   public:
    Listener(HWND main_frame, std::unique_ptr<DeviceDepartures> departures)
        : listener_(std::move(departures)) {
      listener_.RegisterNotification(main_frame);
    }
    ~Listener() override { listener_.UnregisterNotification(); }
    LRESULT OnDeviceChange(WPARAM event, LPARAM data) override {
      return listener_.OnDeviceChange(event, data);
    }

   private:
    CCameraListener listener_;
  };

 public:
  struct Device {
    std::function<void()> pull_out;
    std::function<void()> plug_in;
    // Whether the host holds nothing of the camera any more.
    std::function<bool()> released;
  };

  // The camera code runs on `clock` (a fast one: the listener's walks and
  // the camera's waits pass quickly); `let_time_pass` moves it on while the
  // test waits for the listener.
  UnplugHarness(Device device, platform::Clock& clock, std::function<void()> let_time_pass)
      : device_(std::move(device)),
        let_time_pass_(std::move(let_time_pass)),
        scoped_clock_(clock),
        usb_calls_(MakeQvVCameraCalls()),
        video_calls_(MakeQvDirectXCalls()) {
    app_.SetDocumentClasses(app::ImageDocumentClasses(app_.DocumentHost()));
    app_.SetStartPageList(std::make_unique<StandInStartPageList>());
    InstallCameraWindows(app_, *usb_calls_, *video_calls_);
    // The program's listener, on a walk of the simulated bus whose walks the
    // test can count.
    app_.Windows().make_camera_listener = [this](HWND main_frame) {
      auto departures =
          std::make_unique<PollingDepartures>(DevicesOf(sim::SimulatedBus::Instance()));
      departures_ = departures.get();
      return std::make_unique<Listener>(main_frame, std::move(departures));
    };
  }

  ~UnplugHarness() {
    if (app_.MainFrame() != nullptr)
      app_.MainFrame()->close();
    ui::test::Pump();
  }

  ui::ScriptedDialogService& Dialogs() { return *dialogs_.get(); }
  CQvViewApp& App() { return app_; }

  // Opens the camera window (the program's start opens the first) and waits
  // until its camera runs; the test has answered what the opening asks.
  template <class Frame>
  Frame* Open() {
    if (!started_) {
      started_ = true;
      if (!app_.InitInstance({QStringLiteral("/nosplash")}))
        return nullptr;
    } else {
      PostMessage(app_.MainFrame()->GetSafeHwnd(), WM_OPEN_CAMERA, 0, 0);
    }
    Frame* frame = nullptr;
    if (!ui::test::PumpUntil(
            [&] {
              frame = dynamic_cast<Frame*>(app_.MainFrame()->CameraWindow());
              return frame != nullptr && frame->Param().nState == kCameraRunning;
            },
            60000)) {
      return nullptr;
    }
    return frame;
  }

  // Pulls the camera out; after the close, waits until the window closed.
  void PullOut(const Moment& moment) {
    device_.pull_out();
    if (moment.after_close) {
      EXPECT_TRUE(WindowClosed());
      // The dialog's loop runs on until the user presses: it delivers what
      // the closed window left queued, its deletion too.
      ui::test::Pump();
    }
  }

  bool WindowClosed() {
    return ui::test::PumpUntil([&] { return app_.MainFrame()->CameraWindow() == nullptr; }, 60000);
  }

  // Waits until the window has gone and checks that the camera was let go;
  // then plugs it in again for the next case.
  void ExpectGoneAndReleased(QPointer<QWidget> window) {
    EXPECT_TRUE(WindowClosed());
    EXPECT_TRUE(ui::test::PumpUntil(
        [&] {
          QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
          return window.isNull();
        },
        60000));
    EXPECT_TRUE(device_.released());
    device_.plug_in();
    // The listener sees the camera back before the next window opens, so
    // that it can see it go again.
    const int walks = departures_->Walks();
    EXPECT_TRUE(ui::test::PumpUntil([&] {
      let_time_pass_();
      return departures_->Walks() >= walks + 2;
    }));
  }

  // Runs a command of the window as its button or menu item does.
  static void Click(ui::FrameWindow& frame, UINT command) {
    QAction* action = frame.Bars().Action(command);
    frame.UpdateCommandUI();
    ASSERT_TRUE(action->isEnabled()) << command;
    action->trigger();
  }

 private:
  Device device_;
  std::function<void()> let_time_pass_;
  platform::ScopedClock scoped_clock_;
  ui::ScopedScriptedDialogs dialogs_;
  std::unique_ptr<CameraCalls> usb_calls_;
  std::unique_ptr<DSCameraCalls> video_calls_;
  CQvViewApp app_;
  PollingDepartures* departures_ = nullptr;  // the listener's, which the app owns
  bool started_ = false;
};

// What a case works on. The answers it queues may run after it returned (a
// snapshot asks for its file from a posted message): they keep a copy.
template <class Frame>
struct UnplugStep {
  UnplugHarness& harness;
  Frame& frame;
  const Moment& moment;
  const QString& folder;
};

// A dialog run through the dialog service: while it is shown the camera goes
// and the user answers.
template <class Frame>
void ServiceDialog(const UnplugStep<Frame>& s, UINT command) {
  s.harness.Dialogs().AnswerModal([s](QDialog&) {
    s.harness.PullOut(s.moment);
    return s.moment.ok ? ui::IDOK : ui::IDCANCEL;
  });
  UnplugHarness::Click(s.frame, command);
}

// A file dialog asking where a snapshot or a video goes.
template <class Frame>
void FileDialog(const UnplugStep<Frame>& s, UINT command, const QString& name) {
  s.harness.Dialogs().WhileNextShown([s] { s.harness.PullOut(s.moment); });
  if (s.moment.ok)
    s.harness.Dialogs().AnswerFile(s.folder + QLatin1Char('/') + name);
  else
    s.harness.Dialogs().CancelFile();
  UnplugHarness::Click(s.frame, command);
}

// A dialog that stays open beside the window, shown by `command`.
template <class Frame>
void ModelessDialog(const UnplugStep<Frame>& s, UINT command,
                    const std::function<QDialog*()>& dialog_of) {
  UnplugHarness::Click(s.frame, command);
  const QPointer<QDialog> dialog = dialog_of();
  ASSERT_FALSE(dialog.isNull());
  s.harness.PullOut(s.moment);
  EXPECT_EQ(Press(dialog, s.moment.ok), !s.moment.after_close);
}

template <class Frame>
struct DialogCase {
  const char* name;
  std::function<void(const UnplugStep<Frame>&)> run;
};

// Every case at every moment, each on a window of its own: the window goes
// and the camera is released. `before_open` queues what opening asks.
template <class Frame, size_t N>
void RunEveryCase(
    UnplugHarness& harness, const DialogCase<Frame> (&cases)[N],
    const std::function<void()>& before_open = [] {}) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.path();
  for (const DialogCase<Frame>& c : cases) {
    for (const Moment& moment : kMoments) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << moment);
      before_open();
      Frame* frame = harness.Open<Frame>();
      ASSERT_NE(frame, nullptr);
      const QPointer<QWidget> window = frame;
      c.run(UnplugStep<Frame>{harness, *frame, moment, path});
      harness.ExpectGoneAndReleased(window);
    }
  }
  EXPECT_TRUE(harness.Dialogs().AllAnswersUsed());
}

}  // namespace camera_ui::test
