/*
 * Answers one-line requests on a local socket and provides the matching client call. On the server
 * side signals drive each connection: OnReadyRead waits for a full line, and Answer replies and
 * marks the socket as finished. SendLocalRequest instead blocks its caller from step to step.
 */
#include "ui/framework/local_request_server.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace ui {
namespace {

// Set on a connection once it has had its answer: what it sends after that
// is read and dropped.
constexpr char kAnswered[] = "answered";

}  // namespace

LocalRequestServer::LocalRequestServer(qsizetype max_line_bytes, QByteArray refusal,
                                       Handler handler, QObject* parent)
    : QObject(parent),
      max_line_bytes_(max_line_bytes),
      refusal_(std::move(refusal)),
      handler_(std::move(handler)) {}

LocalRequestServer::~LocalRequestServer() = default;

bool LocalRequestServer::Listen(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // On Unix a leftover socket file makes listen fail, so the removal has to come first.
  QLocalServer::removeServer(path);
  if (!server_->listen(path)) {
    server_.reset();
    return false;
  }
  connect(server_.get(), &QLocalServer::newConnection, this, &LocalRequestServer::OnNewConnection);
  return true;
}

QString LocalRequestServer::Path() const {
  return server_ != nullptr ? server_->fullServerName() : QString();
}

void LocalRequestServer::OnNewConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
    // Bytes that arrived before readyRead was connected may not raise the signal again, so they
    // are handled at once.
    if (socket->bytesAvailable() > 0)
      OnReadyRead(socket);
  }
}

void LocalRequestServer::OnReadyRead(QLocalSocket* socket) {
  if (socket->property(kAnswered).toBool()) {
    socket->readAll();
    return;
  }
  // An incomplete line waits for the next readyRead. The limit counts the newline, so with a limit
  // of 10, ten bytes without one are already too long.
  if (!socket->canReadLine()) {
    // A line too long to be a request is refused without waiting for its end.
    if (socket->bytesAvailable() >= max_line_bytes_) {
      socket->readAll();
      Answer(socket, refusal_);
    }
    return;
  }
  QByteArray line = socket->readLine(max_line_bytes_ + 1);
  // A line cut off by the size limit lacks its newline and is refused.
  if (!line.endsWith('\n')) {
    Answer(socket, refusal_);
    return;
  }
  line.chop(1);
  Answer(socket, handler_(line));
}

void LocalRequestServer::Answer(QLocalSocket* socket, const QByteArray& answer) {
  socket->setProperty(kAnswered, true);
  socket->write(answer + '\n');
  // Qt sends the pending bytes before it closes the connection, so the answer is not lost.
  socket->disconnectFromServer();
}

std::optional<QByteArray> SendLocalRequest(const QString& path, const QByteArray& line,
                                           int timeout_ms) {
  QLocalSocket socket;
  socket.connectToServer(path);
  if (!socket.waitForConnected(timeout_ms))
    return std::nullopt;
  socket.write(line + '\n');
  if (!socket.waitForBytesWritten(timeout_ms))
    return std::nullopt;
  while (!socket.canReadLine()) {
    // Each arriving piece starts a new wait, so an answer in several pieces may take longer than
    // timeout_ms in total.
    if (!socket.waitForReadyRead(timeout_ms))
      return std::nullopt;
  }
  return socket.readLine().chopped(1);
}

}  // namespace ui
