/*
 * Exercises window handles whose messages go to a MessageQueueSink: posting, sending, payload
 * ownership and unregistering. Window registers a sink and records what its handler receives. A
 * post stays queued until the test pumps the sink with DispatchPending or WaitAndDispatch; a send
 * runs the handler directly on the owner thread, and from another thread it waits for the pump and
 * returns the handler's result. Unregistering ends both: queued messages are dropped and a waiting
 * sender is released.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/message_queue.h"
#include "platform/messages.h"

namespace {

using platform::Message;
using platform::MessageQueueSink;

// Counts how often payloads are destroyed, so a test sees "freed exactly once".
struct CountedPayload : platform::MessagePayload {
  // The payload keeps a reference to the counter, so the counter must outlive every payload that
  // uses it, queued ones included.
  explicit CountedPayload(std::atomic<int>& destroyed, int value)
      : destroyed(destroyed), value(value) {}
  ~CountedPayload() override { ++destroyed; }
  std::atomic<int>& destroyed;
  int value;
};

struct Window {
  // Has no lock: in these tests the handler runs on the thread that pumps or sends directly, which
  // is the test's own.
  std::vector<std::pair<UINT, WPARAM>> received;
  std::shared_ptr<MessageQueueSink> sink;
  HWND hwnd;

  explicit Window(std::function<LRESULT(const Message&)> extra = {}) {
    // The callback captures this, so a Window must stay at its address while its sink can still
    // deliver.
    sink = std::make_shared<MessageQueueSink>([this, extra](const Message& m) -> LRESULT {
      received.emplace_back(m.msg, m.wParam);
      return extra ? extra(m) : 0;
    });
    hwnd = platform::RegisterWindow(sink);
  }
};

TEST(Messages, NullAndDeadHandlesTakeNothing) {
  EXPECT_FALSE(PostMessage(nullptr, WM_USER, 0, 0));
  EXPECT_EQ(SendMessage(nullptr, WM_USER, 0, 0), 0);
  EXPECT_FALSE(IsWindow(nullptr));

  Window w;
  EXPECT_TRUE(IsWindow(w.hwnd));
  platform::UnregisterWindow(w.hwnd);
  EXPECT_FALSE(IsWindow(w.hwnd));
  EXPECT_FALSE(PostMessage(w.hwnd, WM_USER, 1, 0));
  EXPECT_EQ(w.sink->DispatchPending(), 0);
  EXPECT_TRUE(w.received.empty());
}

TEST(Messages, PostsFromManyThreadsKeepOrderPerSender) {
  Window w;
  constexpr int kThreads = 4;
  constexpr int kPerThread = 200;
  std::vector<std::thread> senders;
  for (int t = 0; t < kThreads; ++t) {
    senders.emplace_back([&, t] {
      // Each sender has its own message number, WM_USER + t, and counts wParam from 0 to 199, so
      // the receiver can tell both the sender and the position.
      for (int i = 0; i < kPerThread; ++i)
        PostMessage(w.hwnd, WM_USER + t, i, 0);
    });
  }
  for (auto& s : senders)
    s.join();
  w.sink->DispatchPending();
  ASSERT_EQ(w.received.size(), static_cast<size_t>(kThreads * kPerThread));
  std::vector<WPARAM> next(kThreads, 0);
  for (const auto& [msg, wparam] : w.received) {
    const int t = static_cast<int>(msg - WM_USER);
    // Senders may interleave freely, but a lost, doubled or swapped message within one sender
    // breaks its count here.
    EXPECT_EQ(wparam, next[t]++) << "sender " << t;
  }
  platform::UnregisterWindow(w.hwnd);
}

TEST(Messages, NothingIsDeliveredAfterUnregisterAndPayloadsAreFreedOnce) {
  // Declared before the Window, so it is still alive when the sink and anything left in its queue
  // are destroyed.
  std::atomic<int> destroyed{0};
  int seen = 0;
  {
    Window w([&](const Message& m) -> LRESULT {
      seen = static_cast<const CountedPayload*>(m.payload.get())->value;
      return 0;
    });
    ASSERT_TRUE(platform::PostMessageWithPayload(w.hwnd, WM_USER, 0, 0,
                                                 std::make_unique<CountedPayload>(destroyed, 7)));
    EXPECT_EQ(destroyed, 0) << "a payload lives until its message is handled";
    w.sink->DispatchPending();
    EXPECT_EQ(seen, 7);
    EXPECT_EQ(destroyed, 1);

    // Queued, then the window goes away before its owner pumps.
    platform::PostMessageWithPayload(w.hwnd, WM_USER, 1, 0,
                                     std::make_unique<CountedPayload>(destroyed, 8));
    platform::UnregisterWindow(w.hwnd);
    w.sink->DispatchPending();
    // Still only the first message: the one with value 8 was dropped without reaching the handler,
    // yet its payload was freed.
    EXPECT_EQ(w.received.size(), 1u);
    EXPECT_EQ(destroyed, 2);

    // Posted to the dead handle: refused, and the payload is freed at once.
    EXPECT_FALSE(platform::PostMessageWithPayload(w.hwnd, WM_USER, 2, 0,
                                                  std::make_unique<CountedPayload>(destroyed, 9)));
    EXPECT_EQ(destroyed, 3);
  }
  EXPECT_EQ(destroyed, 3);
}

TEST(Messages, TextTravelsWithTheMessage) {
  std::string text;
  Window w([&](const Message& m) -> LRESULT {
    // lParam points at the characters owned by the payload, so they are copied out before the
    // message is gone.
    text = reinterpret_cast<const char*>(m.lParam);
    EXPECT_EQ(*m.PayloadAs<std::string>(), text);
    return 0;
  });
  {
    std::string path = "/tmp/picture 1.bmp";
    ASSERT_TRUE(platform::PostMessageText(w.hwnd, 0x518, 0, path));
  }  // the sender's string is gone; the message has its own
  w.sink->DispatchPending();
  EXPECT_EQ(text, "/tmp/picture 1.bmp");
  platform::UnregisterWindow(w.hwnd);
}

TEST(Messages, SendFromAnotherThreadBlocksUntilHandled) {
  std::atomic<bool> handled{false};
  Window w([&](const Message& m) -> LRESULT {
    handled = true;
    return static_cast<LRESULT>(m.wParam * 2);
  });
  // On the owner thread a send is a direct call.
  EXPECT_EQ(SendMessage(w.hwnd, WM_USER, 4, 0), 8);

  std::atomic<LRESULT> result{-1};
  handled = false;
  std::thread sender([&] { result = SendMessage(w.hwnd, WM_USER, 21, 0); });
  // The sender thread may not have sent yet, so an empty wait is repeated. Joining before this
  // loop would deadlock, since the sender waits for this thread to handle 21 and return 42.
  while (w.sink->WaitAndDispatch(10) == 0) {
  }
  sender.join();
  EXPECT_TRUE(handled);
  EXPECT_EQ(result, 42);
  platform::UnregisterWindow(w.hwnd);
}

TEST(Messages, BlockedSendIsReleasedWhenTheWindowIsUnregistered) {
  // The owner never pumps; the window goes away while a sender waits on it.
  Window w([](const Message&) -> LRESULT { return 5; });
  std::atomic<LRESULT> result{-1};
  std::thread sender([&] { result = SendMessage(w.hwnd, WM_USER, 0, 0); });
  // Gives the sender time to start waiting. If the unregister came first, the test would exercise
  // a send to a dead handle instead.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  platform::UnregisterWindow(w.hwnd);
  sender.join();
  // The result is 0 and not 5, which shows that the handler never ran.
  EXPECT_EQ(result, 0);
  EXPECT_EQ(w.sink->DispatchPending(), 0);
}

}  // namespace
