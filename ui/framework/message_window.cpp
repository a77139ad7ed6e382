#include "ui/framework/message_window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <QTimerEvent>
#include <QWidget>
#include <future>
#include <map>
#include <mutex>

#include "ui/framework/window_messages.h"

namespace ui {
namespace {

QEvent::Type MessageEventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

// One numbered message in Qt's event queue. A cross-thread send carries the
// promise its sender waits on; an event that is destroyed unhandled (its window
// went away) answers 0, so no sender waits forever.
class MessageEvent : public QEvent {
 public:
  MessageEvent(HWND target, platform::Message message, std::shared_ptr<std::promise<LRESULT>> reply)
      : QEvent(MessageEventType()),
        target_(target),
        message_(std::move(message)),
        reply_(std::move(reply)) {}
  ~MessageEvent() override {
    if (reply_)
      reply_->set_value(0);
  }

  HWND target() const { return target_; }
  const platform::Message& message() const { return message_; }
  void Answer(LRESULT result) {
    if (reply_)
      reply_->set_value(result);
    reply_.reset();
  }

 private:
  HWND target_;
  platform::Message message_;
  std::shared_ptr<std::promise<LRESULT>> reply_;
};

}  // namespace

// The sink that the handle table holds for a MessageWindow. The receiver object
// lives on the window's thread; Qt delivers the queued events there and drops
// the pending ones when the receiver is deleted.
class QtMessageSink : public platform::MessageSink {
 public:
  explicit QtMessageSink(MessageWindow* window)
      : window_(window), receiver_(std::make_unique<Receiver>(this)) {}

  ~QtMessageSink() override { Detach(); }

  void Post(HWND target, platform::Message message) override {
    std::lock_guard lock(mutex_);
    if (!receiver_)
      return;
    // Qt owns a posted event until it has been delivered or discarded.
    QCoreApplication::postEvent(receiver_.get(),
                                new MessageEvent(target, std::move(message), nullptr));
  }

  LRESULT Send(HWND target, platform::Message message) override {
    std::future<LRESULT> result;
    {
      std::lock_guard lock(mutex_);
      if (!receiver_)
        return 0;
      if (QThread::currentThread() != receiver_->thread()) {
        auto reply = std::make_shared<std::promise<LRESULT>>();
        result = reply->get_future();
        QCoreApplication::postEvent(receiver_.get(),
                                    new MessageEvent(target, std::move(message), reply),
                                    Qt::HighEventPriority);
      }
    }
    if (result.valid())
      return result.get();
    return Deliver(target, message);
  }

  // Owner thread only.
  void SetTimer(UINT id, int interval_ms) {
    if (!receiver_)
      return;
    KillTimer(id);
    const int qt_id = receiver_->startTimer(interval_ms);
    if (qt_id != 0)
      receiver_->timers.emplace(qt_id, id);
  }
  void KillTimer(UINT id) {
    if (!receiver_)
      return;
    auto& timers = receiver_->timers;
    for (auto it = timers.begin(); it != timers.end();) {
      if (it->second == id) {
        receiver_->killTimer(it->first);
        it = timers.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Owner thread only: no delivery after this returns.
  void Detach() {
    std::unique_ptr<Receiver> receiver;
    {
      std::lock_guard lock(mutex_);
      receiver = std::move(receiver_);
      window_ = nullptr;
    }
    if (receiver && receiver->delivering > 0) {
      // A handler of the receiver's own event closed the window: the receiver
      // goes once that event is done. Its queued events find no window.
      receiver.release()->Orphan();
    }
    // Otherwise deleting the receiver here discards its queued events, which
    // answers their senders.
  }

 private:
  class Receiver : public QObject {
   public:
    explicit Receiver(QtMessageSink* sink) : sink_(sink) {}
    bool event(QEvent* e) override {
      if (e->type() != MessageEventType())
        return QObject::event(e);
      auto* me = static_cast<MessageEvent*>(e);
      if (sink_ == nullptr)
        return true;  // the window is gone; the event answers 0 as it dies
      // The handler may close or even delete its window, and with it the sink:
      // nothing of the sink is touched after the call.
      ++delivering;
      const LRESULT result = sink_->Deliver(me->target(), me->message());
      me->Answer(result);
      Delivered();
      return true;
    }

    void timerEvent(QTimerEvent* e) override {
      auto it = timers.find(e->timerId());
      if (it == timers.end() || sink_ == nullptr || sink_->window_ == nullptr)
        return;
      const HWND hwnd = sink_->window_->GetSafeHwnd();
      const UINT id = it->second;
      ++delivering;
      sink_->Deliver(hwnd, platform::Message{WM_TIMER, id, 0, nullptr});
      Delivered();
    }

    // The window detached while a handler of this receiver ran: the receiver
    // deletes itself once the outermost one has returned. Not before: a
    // dialog's loop inside the handler delivers deferred deletions.
    void Orphan() {
      sink_ = nullptr;
      orphaned_ = true;
    }

    int delivering = 0;          // handlers of this receiver's events on the stack
    std::map<int, UINT> timers;  // Qt's timer id -> the window's timer id

    QtMessageSink* sink_;

   private:
    void Delivered() {
      if (--delivering == 0 && orphaned_)
        deleteLater();
    }

    bool orphaned_ = false;
  };

  LRESULT Deliver(HWND target, const platform::Message& message) {
    // Runs on the owner thread, which is also the only one that detaches, so
    // the window cannot go away between this check and the call.
    if (window_ == nullptr || !IsWindow(target))
      return 0;
    return window_->WindowProc(message);
  }

  std::mutex mutex_;
  MessageWindow* window_;
  std::unique_ptr<Receiver> receiver_;
};

MessageWindow::MessageWindow() : sink_(std::make_shared<QtMessageSink>(this)) {
  hwnd_ = platform::RegisterWindow(sink_);
}

MessageWindow::~MessageWindow() {
  ReleaseHandle();
}

void MessageWindow::ReleaseHandle() {
  if (hwnd_ == nullptr)
    return;
  platform::UnregisterWindow(hwnd_);
  hwnd_ = nullptr;
  sink_->Detach();
}

void MessageWindow::SetTimer(UINT id, int interval_ms) {
  sink_->SetTimer(id, interval_ms);
}

void MessageWindow::KillTimer(UINT id) {
  sink_->KillTimer(id);
}

LRESULT MessageWindow::WindowProc(const platform::Message&) {
  return 0;
}

HWND WindowHandleOf(const QWidget* widget) {
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (const auto* window = dynamic_cast<const MessageWindow*>(w)) {
      if (window->GetSafeHwnd() != nullptr)
        return window->GetSafeHwnd();
    }
  }
  return nullptr;
}

}  // namespace ui
