/*
 * Takes request lines from a local socket and turns the permitted ones into posted window
 * messages. The server passes each line to HandleRequest, which parses three numbers, checks
 * message and parameter, looks the handle up in a process-wide set and only then posts. Windows
 * enter and leave that set through RegisterFrame and UnregisterFrame, so a window must be
 * registered before a request can reach it. SendCameraMessage is the sending side and builds the
 * same line format.
 */
#include "camera_ui/endpoint/camera_message_endpoint.h"

#include <QDir>
#include <cstdint>
#include <mutex>
#include <set>

#include "camera_ui/core/camera_messages.h"
#include "platform/paths.h"
#include "ui/framework/local_request_server.h"

namespace camera_ui {
namespace {

constexpr char kSocketName[] = "orvex-camera-messages";

// The mutex guards the set, and each access to the set in this code holds it. Handles are stored
// and compared as plain values.
struct FrameRegistry {
  std::mutex mutex;
  std::set<HWND> frames;
};

FrameRegistry& Registry() {
  static FrameRegistry registry;
  return registry;
}

// A decimal number without sign or spaces that fits 64 bits.
bool ParseNumber(const QByteArray& text, std::uint64_t& value) {
  // The largest 64-bit value, 18446744073709551615, has 20 digits, so longer text cannot fit. A
  // 20-digit number above it passes this test and is refused by the conversion's ok flag.
  if (text.isEmpty() || text.size() > 20)
    return false;
  // Qt's conversion alone would accept a leading plus sign or surrounding blanks, so the digits
  // are checked first.
  for (char c : text) {
    if (c < '0' || c > '9')
      return false;
  }
  bool ok = false;
  value = text.toULongLong(&ok, 10);
  return ok;
}

}  // namespace

QString CameraMessageSocketPath() {
  return QDir(QString::fromStdString(platform::RuntimeFolder()))
      .filePath(QLatin1String(kSocketName));
}

QString HandleToText(HWND handle) {
  return QString::number(reinterpret_cast<std::uintptr_t>(handle));
}

CameraMessageEndpoint::CameraMessageEndpoint(QObject* parent) : QObject(parent) {}

CameraMessageEndpoint::~CameraMessageEndpoint() = default;

bool CameraMessageEndpoint::Listen(const QString& path) {
  server_ = std::make_unique<ui::LocalRequestServer>(
      kMaxRequestBytes, "0",
      [](const QByteArray& line) -> QByteArray { return HandleRequest(line) ? "1" : "0"; });
  // One program runs at a time (its lock says so): a socket there is stale.
  if (!server_->Listen(path.isEmpty() ? CameraMessageSocketPath() : path)) {
    // Dropping the server makes Path() return an empty string after a failed Listen.
    server_.reset();
    return false;
  }
  return true;
}

QString CameraMessageEndpoint::Path() const {
  return server_ != nullptr ? server_->Path() : QString();
}

void CameraMessageEndpoint::RegisterFrame(HWND frame) {
  FrameRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  registry.frames.insert(frame);
}

void CameraMessageEndpoint::UnregisterFrame(HWND frame) {
  FrameRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  registry.frames.erase(frame);
}

bool CameraMessageEndpoint::IsRegistered(HWND frame) {
  FrameRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  return registry.frames.contains(frame);
}

bool CameraMessageEndpoint::HandleRequest(const QByteArray& line) {
  // The split keeps empty parts, so a doubled space gives four parts and the line is refused.
  const QList<QByteArray> parts = line.split(' ');
  if (parts.size() != 3)
    return false;
  std::uint64_t handle = 0;
  std::uint64_t message = 0;
  std::uint64_t wparam = 0;
  if (!ParseNumber(parts[0], handle) || !ParseNumber(parts[1], message) ||
      !ParseNumber(parts[2], wparam)) {
    return false;
  }
  if (message != WM_CAMERA_INIT || wparam > 1)
    return false;
  // The number is only a key for the registry lookup until that lookup succeeds; nothing is posted
  // to a handle that is not in the set.
  const HWND frame = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle));
  if (!IsRegistered(frame))
    return false;
  return PostMessage(frame, WM_CAMERA_INIT, static_cast<WPARAM>(wparam), 0);
}

bool SendCameraMessage(const QString& path, const QString& handle, UINT message, WPARAM wParam,
                       int timeout_ms) {
  const QByteArray request =
      handle.toLatin1() + ' ' + QByteArray::number(message) + ' ' + QByteArray::number(wParam);
  // Any reply other than exactly "1" counts as not posted.
  return ui::SendLocalRequest(path, request, timeout_ms) == QByteArray("1");
}

}  // namespace camera_ui
