// Numbered messages between threads and windows on the Qt event loop.
#include <gtest/gtest.h>

#include <QThread>
#include <QWidget>
#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "gui_test_util.h"
#include "platform/messages.h"
#include "ui/framework/message_map.h"
#include "ui/framework/message_window.h"
#include "ui/framework/window_messages.h"

namespace {

constexpr UINT kMsgA = WM_USER + 1;  // 0x401
constexpr UINT kMsgB = WM_USER + 2;  // 0x402

// Two window classes that give the same message numbers different meanings.
class ProgressWindow : public ui::MessageWindow {
 public:
  // The map is static and shared by all instances, which is why Dispatch is given the object to
  // call. An empty result means the number is not in the map, and the message goes on to the base
  // class.
  LRESULT WindowProc(const platform::Message& m) override {
    static const ui::MessageMap<ProgressWindow> map{
        {kMsgA, &ProgressWindow::OnDone},
        {kMsgB, &ProgressWindow::OnProgress},
    };
    if (auto result = map.Dispatch(*this, m))
      return *result;
    return ui::MessageWindow::WindowProc(m);
  }
  // Takes the whole message, because the payload is not reachable from the two parameters alone.
  // The texts are copied, as the message owns them and they end with it.
  LRESULT OnDone(const platform::Message& m) {
    done_thread = QThread::currentThread();
    if (const auto* text = m.PayloadAs<std::string>())
      done_text = *text;
    // Some tests post this number with lParam 0, which must not be read as a pointer to text.
    done_lparam_text = m.lParam != 0 ? reinterpret_cast<const char*>(m.lParam) : "";
    done_wparam = m.wParam;
    ++done_calls;
    return 1;
  }
  // Returns twice the percentage, so a sender can tell a real answer from the 0 it gets when no
  // handler ran.
  LRESULT OnProgress(WPARAM percent, LPARAM) {
    progress_thread = QThread::currentThread();
    last_percent = static_cast<int>(percent);
    percents.push_back(last_percent);
    handled.store(true);
    return static_cast<LRESULT>(percent * 2);
  }

  QThread* done_thread = nullptr;
  std::string done_text;
  std::string done_lparam_text;
  WPARAM done_wparam = 0;
  int done_calls = 0;
  QThread* progress_thread = nullptr;
  // Starts at -1 so that a handled 0 percent differs from no message.
  int last_percent = -1;
  std::vector<int> percents;
  // Atomic because a sending worker reads it while the window's thread writes it.
  std::atomic<bool> handled{false};
};

class OtherWindow : public ui::MessageWindow {
 public:
  LRESULT WindowProc(const platform::Message& m) override {
    static const ui::MessageMap<OtherWindow> map{{kMsgA, &OtherWindow::OnSomethingElse}};
    if (auto result = map.Dispatch(*this, m))
      return *result;
    return ui::MessageWindow::WindowProc(m);
  }
  LRESULT OnSomethingElse(WPARAM, LPARAM) { return ++calls; }
  int calls = 0;
};

// Counts how often a payload is freed.
struct CountedPayload : platform::MessagePayload {
  explicit CountedPayload(std::atomic<int>& freed) : freed_(freed) {}
  ~CountedPayload() override { ++freed_; }
  // Refers to a counter in the test, which outlives the payload. It is atomic so that it may be
  // counted up on whichever thread frees the payload.
  std::atomic<int>& freed_;
};

TEST(QtMessages, PostFromWorkerReachesTheRightHandlerOnTheGuiThreadWithItsText) {
  ProgressWindow progress;
  OtherWindow other;
  const HWND target = progress.GetSafeHwnd();
  std::thread worker([target] {
    // The text lives in the message, not in the worker's stack.
    std::string text = "C:/captures/image 7.bmp";
    ASSERT_TRUE(platform::PostMessageText(target, kMsgA, 7, text));
    // Overwrites the worker's own string after posting: had the message kept a reference to it,
    // the handler would see a row of "x".
    text.assign(text.size(), 'x');
  });
  // The worker can be joined before the event loop runs because posting does not wait for the
  // handler.
  worker.join();
  ASSERT_TRUE(ui::test::PumpUntil([&] { return progress.done_calls == 1; }));
  EXPECT_EQ(progress.done_thread, QThread::currentThread());
  EXPECT_EQ(progress.done_text, "C:/captures/image 7.bmp");
  EXPECT_EQ(progress.done_lparam_text, "C:/captures/image 7.bmp");
  EXPECT_EQ(progress.done_wparam, 7u);
  EXPECT_EQ(other.calls, 0) << "0x401 of one class must not reach another class";
}

TEST(QtMessages, SendFromWorkerBlocksUntilHandledAndReturnsTheResult) {
  ProgressWindow progress;
  const HWND target = progress.GetSafeHwnd();
  std::atomic<bool> handled_before_return{false};
  std::atomic<LRESULT> result{-1};
  std::thread worker([&] {
    result = SendMessage(target, kMsgB, 21, 0);
    handled_before_return = progress.handled.load();
  });
  // The loop has to run before the join: the worker sits in SendMessage until this thread handles
  // the message, and joining first would block both. The start value -1 marks that no answer has
  // come yet, and the expected answer is 21 * 2 = 42.
  ASSERT_TRUE(ui::test::PumpUntil([&] { return result.load() != -1; }));
  worker.join();
  EXPECT_EQ(result.load(), 42);
  EXPECT_TRUE(handled_before_return.load());
  EXPECT_EQ(progress.progress_thread, QThread::currentThread());
  EXPECT_EQ(progress.last_percent, 21);
}

// No event loop runs in this test, so the answer 10 can come only from a direct call.
TEST(QtMessages, SendOnTheOwnerThreadCallsTheHandlerDirectly) {
  ProgressWindow progress;
  EXPECT_EQ(SendMessage(progress.GetSafeHwnd(), kMsgB, 5, 0), 10);
  EXPECT_EQ(progress.last_percent, 5);
}

TEST(QtMessages, MessagesToAClosedWindowAreDroppedAndTheirPayloadsFreed) {
  std::atomic<int> freed{0};
  auto progress = std::make_unique<ProgressWindow>();
  const HWND target = progress->GetSafeHwnd();
  ASSERT_TRUE(platform::PostMessageWithPayload(target, kMsgA, 1, 0,
                                               std::make_unique<CountedPayload>(freed)));
  // The message is still queued when the handle is given up. It must not reach the handler, yet
  // its payload must be freed.
  progress->ReleaseHandle();
  ui::test::Pump();
  EXPECT_EQ(progress->done_calls, 0);
  EXPECT_EQ(freed.load(), 1);
  EXPECT_FALSE(IsWindow(target));
  EXPECT_FALSE(PostMessage(target, kMsgA, 0, 0));
  // A handler that ran would have answered 6.
  EXPECT_EQ(SendMessage(target, kMsgB, 3, 0), 0);
  progress.reset();
  ui::test::Pump();
  // Destroying the window after its handle was released must not free the payload a second time.
  EXPECT_EQ(freed.load(), 1);
}

TEST(QtMessages, DeliveredPayloadIsFreedOnceAfterHandling) {
  std::atomic<int> freed{0};
  ProgressWindow progress;
  ASSERT_TRUE(platform::PostMessageWithPayload(progress.GetSafeHwnd(), kMsgA, 1, 0,
                                               std::make_unique<CountedPayload>(freed)));
  // Until the event loop runs, the queued message keeps its payload alive.
  EXPECT_EQ(freed.load(), 0);
  ASSERT_TRUE(ui::test::PumpUntil([&] { return progress.done_calls == 1; }));
  ui::test::Pump();
  EXPECT_EQ(freed.load(), 1);
}

TEST(QtMessages, SenderWaitingOnAWindowThatIsDestroyedGetsZero) {
  auto progress = std::make_unique<ProgressWindow>();
  const HWND target = progress->GetSafeHwnd();
  std::promise<void> started;
  auto result = std::async(std::launch::async, [&] {
    // Tells that the worker has started, not that it is already waiting inside SendMessage. The
    // expected 0 holds for both orders: a send cut off by the window's end and a send to a handle
    // already gone. A handled message would give 18.
    started.set_value();
    return SendMessage(target, kMsgB, 9, 0);
  });
  started.get_future().wait();
  // The window goes away without ever running its event loop again.
  progress.reset();
  EXPECT_EQ(result.get(), 0);
}

TEST(QtMessages, PostedMessagesArriveInOrder) {
  ProgressWindow progress;
  std::thread worker([target = progress.GetSafeHwnd()] {
    for (int i = 0; i <= 100; i += 10)
      PostMessage(target, kMsgB, static_cast<WPARAM>(i), 0);
  });
  worker.join();
  // 100 is posted last, so once it has been handled the whole list of eleven values can be
  // compared.
  ASSERT_TRUE(ui::test::PumpUntil([&] { return progress.last_percent == 100; }));
  EXPECT_EQ(progress.percents, (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
}

}  // namespace

namespace {

class TimerWindow : public QWidget, public ui::MessageWindow {
 public:
  LRESULT WindowProc(const platform::Message& m) override {
    if (m.msg == ui::WM_TIMER) {
      ticks.push_back(static_cast<UINT>(m.wParam));
      // Kills the timer from inside its own handler, at the third tick.
      if (ticks.size() == 3)
        KillTimer(1);
      return 0;
    }
    return ui::MessageWindow::WindowProc(m);
  }
  std::vector<UINT> ticks;
};

TEST(QtMessages, WindowTimersDeliverWmTimerWithTheirIdUntilKilled) {
  TimerWindow window;
  window.SetTimer(1, 1);
  ASSERT_TRUE(ui::test::PumpUntil([&] { return window.ticks.size() >= 3; }));
  const auto seen = window.ticks.size();
  // Gives a timer that was not really stopped several chances to tick before the count is
  // compared.
  for (int i = 0; i < 20; ++i)
    ui::test::Pump();
  EXPECT_EQ(window.ticks.size(), seen) << "a killed timer stays quiet";
  EXPECT_EQ(window.ticks, std::vector<UINT>(seen, 1u));
  // A new number makes a stray tick of this timer show up as an extra entry, since the window is
  // released before the event loop runs again.
  window.SetTimer(7, 1);
  window.ReleaseHandle();
  for (int i = 0; i < 20; ++i)
    ui::test::Pump();
  EXPECT_EQ(window.ticks.size(), seen) << "a closed window gets no timer messages";
}

TEST(QtMessages, ControlsFindTheHandleOfTheWindowAboveThem) {
  TimerWindow dialog;
  QWidget group(&dialog);
  QWidget slider(&group);
  // The search climbs from the slider through the plain group to the dialog; the next check shows
  // that it begins with the widget itself.
  EXPECT_EQ(ui::WindowHandleOf(&slider), dialog.GetSafeHwnd());
  EXPECT_EQ(ui::WindowHandleOf(&dialog), dialog.GetSafeHwnd());
  QWidget lonely;
  EXPECT_EQ(ui::WindowHandleOf(&lonely), nullptr);
}

}  // namespace

namespace {

// A window that goes away inside its own handler, as a frame closed by a
// posted WM_CLOSE does.
class SelfDeletingWindow : public ui::MessageWindow {
 public:
  // The count lives in the test, because the window is gone by the time it is read.
  explicit SelfDeletingWindow(int& handled) : handled_(handled) {}
  LRESULT WindowProc(const platform::Message& m) override {
    ++handled_;
    // After the delete no member may be touched, so the counting comes before it and only a
    // constant is returned after it.
    if (m.msg == ui::WM_CLOSE)
      delete this;
    return 0;
  }

 private:
  int& handled_;
};

TEST(QtMessages, AWindowMayDeleteItselfWhileHandlingAPostedMessage) {
  int handled = 0;
  // Owned by nobody here: the handler of WM_CLOSE deletes it, and a smart pointer would delete it
  // again.
  auto* window = new SelfDeletingWindow(handled);
  const HWND hwnd = window->GetSafeHwnd();
  ASSERT_TRUE(PostMessage(hwnd, ui::WM_CLOSE, 0, 0));
  ASSERT_TRUE(PostMessage(hwnd, WM_USER + 9, 0, 0));  // arrives after the window is gone
  ASSERT_TRUE(ui::test::PumpUntil([&] { return handled >= 1; }));
  ui::test::Pump();
  // A count of 2 would mean that the second message had reached the deleted window.
  EXPECT_EQ(handled, 1);
  EXPECT_FALSE(IsWindow(hwnd));
}

}  // namespace
