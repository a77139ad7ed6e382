// How another program reaches a camera window: the background-correction tool
// is given the window's handle (in decimal) and, when it is done, asks the
// window to start its camera again. The program listens on a local socket in
// the runtime folder that only this user can open; a request is one line
// "<handle> <message> <wParam>" and its answer "1" (posted) or "0".
//
// Only WM_CAMERA_INIT with wParam 0 or 1, to a camera window that has
// registered its handle, is ever posted; every other request (another
// handle or message, another wParam, a line that is not three decimal
// numbers or is too long) is answered "0" and changes nothing.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "platform/messages.h"

namespace ui {
class LocalRequestServer;
}

namespace camera_ui {

// Where the program listens.
QString CameraMessageSocketPath();

class CameraMessageEndpoint : public QObject {
 public:
  // The longest request line taken (with its newline).
  static constexpr int kMaxRequestBytes = 64;

  explicit CameraMessageEndpoint(QObject* parent = nullptr);
  ~CameraMessageEndpoint() override;

  // Listens at the path (by default CameraMessageSocketPath()); a socket left
  // there by a program that ended is replaced. False when it cannot listen.
  bool Listen(const QString& path = {});
  QString Path() const;

  // The camera windows that accept the message, for as long as they live.
  // Process-wide: any endpoint of the process posts to them.
  static void RegisterFrame(HWND frame);
  static void UnregisterFrame(HWND frame);
  static bool IsRegistered(HWND frame);

  // The answer to one request line (without its newline): posts when it may.
  static bool HandleRequest(const QByteArray& line);

 private:
  std::unique_ptr<ui::LocalRequestServer> server_;
};

// A camera window's handle as the request carries it.
QString HandleToText(HWND handle);

// Sends one request and waits (at most `timeout_ms`) for the answer: true when
// the program posted the message.
bool SendCameraMessage(const QString& path, const QString& handle, UINT message, WPARAM wParam,
                       int timeout_ms = 3000);

}  // namespace camera_ui
