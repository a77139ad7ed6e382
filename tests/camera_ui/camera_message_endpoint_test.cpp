// The program's message socket: a registered camera window gets
// WM_CAMERA_INIT with 0 or 1, and every other request is answered "0" with
// nothing posted; the socket is the user's alone, and one left behind by a
// program that ended is replaced.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <future>
#include <thread>

#include "camera_ui/core/camera_messages.h"
#include "camera_ui/endpoint/camera_message_endpoint.h"
#include "platform/message_queue.h"
#include "tests/ui/gui_test_util.h"

namespace camera_ui {
namespace {

using ui::test::PumpUntil;

// Sends one raw request from another thread (the endpoint answers on this
// one) and gives the answer line.
QByteArray Ask(const QString& path, const QByteArray& request) {
  auto answer = std::async(std::launch::async, [path, request] {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(30000))
      return QByteArray("no connection");
    socket.write(request);
    socket.waitForBytesWritten(30000);
    while (!socket.canReadLine() && socket.waitForReadyRead(30000)) {
    }
    return socket.readLine().trimmed();
  });
  EXPECT_TRUE(PumpUntil(
      [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
      30000));
  return answer.get();
}

class CameraMessageEndpointTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sink = std::make_shared<platform::MessageQueueSink>([this](const platform::Message& m) {
      received.push_back({m.msg, m.wParam});
      return LRESULT{0};
    });
    frame = platform::RegisterWindow(sink);
    other = platform::RegisterWindow(sink);
    CameraMessageEndpoint::RegisterFrame(frame);
    ASSERT_TRUE(endpoint.Listen());
  }
  void TearDown() override {
    CameraMessageEndpoint::UnregisterFrame(frame);
    platform::UnregisterWindow(frame);
    platform::UnregisterWindow(other);
  }

  QByteArray Line(HWND handle, UINT message, WPARAM wparam) {
    return HandleToText(handle).toLatin1() + ' ' + QByteArray::number(message) + ' ' +
           QByteArray::number(static_cast<qulonglong>(wparam)) + '\n';
  }
  std::vector<std::pair<UINT, WPARAM>> Delivered() {
    sink->DispatchPending();
    return std::exchange(received, {});
  }

  std::shared_ptr<platform::MessageQueueSink> sink;
  std::vector<std::pair<UINT, WPARAM>> received;
  HWND frame = nullptr;
  HWND other = nullptr;
  CameraMessageEndpoint endpoint;
};

TEST_F(CameraMessageEndpointTest, TheRegisteredFrameGetsCameraInit) {
  EXPECT_EQ(endpoint.Path(), CameraMessageSocketPath());
  for (WPARAM on : {WPARAM{1}, WPARAM{0}}) {
    EXPECT_EQ(Ask(endpoint.Path(), Line(frame, WM_CAMERA_INIT, on)), "1");
    EXPECT_EQ(Delivered(), (std::vector<std::pair<UINT, WPARAM>>{{WM_CAMERA_INIT, on}}));
  }
  // The tool's own way of asking.
  auto sent = std::async(std::launch::async, [&] {
    return SendCameraMessage(endpoint.Path(), HandleToText(frame), WM_CAMERA_INIT, 1, 30000);
  });
  ASSERT_TRUE(PumpUntil(
      [&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30000));
  EXPECT_TRUE(sent.get());
  EXPECT_EQ(Delivered().size(), 1u);
}

TEST_F(CameraMessageEndpointTest, EveryOtherRequestIsRefusedAndPostsNothing) {
  const QByteArray handle = HandleToText(frame).toLatin1();
  const QByteArray init = QByteArray::number(WM_CAMERA_INIT);
  const QByteArray refused[] = {
      Line(other, WM_CAMERA_INIT, 1),              // a window that did not register
      Line(frame, WM_CAMERA_UNINIT, 0),            // another message
      Line(frame, WM_CAMERA_INIT, 7),              // another wParam
      handle + ' ' + init + '\n',                  // two numbers
      handle + ' ' + init + " 1 4\n",              // four
      handle + ' ' + init + " -1\n",               // a sign
      handle + "  " + init + " 1\n",               // two spaces
      "0x" + handle + ' ' + init + " 1\n",         // hexadecimal
      "99999999999999999999999 " + init + " 1\n",  // beyond 64 bits
      "garbage\n",
      "\n",
      QByteArray(10 * 1024, '1') + '\n',  // over-long
  };
  for (const QByteArray& request : refused) {
    SCOPED_TRACE(request.left(60).toStdString());
    EXPECT_EQ(Ask(endpoint.Path(), request), "0");
    EXPECT_TRUE(Delivered().empty());
  }
  // A window that went away is no longer reached.
  CameraMessageEndpoint::UnregisterFrame(frame);
  EXPECT_EQ(Ask(endpoint.Path(), Line(frame, WM_CAMERA_INIT, 1)), "0");
  EXPECT_TRUE(Delivered().empty());
}

TEST_F(CameraMessageEndpointTest, TheSocketIsTheUsersAndAStaleOneIsReplaced) {
  const QFileInfo socket(endpoint.Path());
  ASSERT_TRUE(socket.exists());
  EXPECT_EQ(socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                    QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
            QFile::Permissions());

  // A program that ended without closing its socket leaves the file behind.
  const QString stale = QFileInfo(endpoint.Path()).dir().filePath(QStringLiteral("stale-socket"));
  {
    QFile file(stale);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  CameraMessageEndpoint second;
  ASSERT_TRUE(second.Listen(stale));
  EXPECT_EQ(Ask(stale, Line(frame, WM_CAMERA_INIT, 1)), "1");
  EXPECT_EQ(Delivered().size(), 1u);
}

}  // namespace
}  // namespace camera_ui
