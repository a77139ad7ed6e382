// Requests from the user's other processes over a local socket that only
// this user can open (the socket file is made for its owner alone): each
// connection sends one line and gets one line back, then is closed. A line
// longer than the server's limit is refused without waiting for its end, and
// a connection that ends without a complete line gets no answer. What a line
// means, and which lines are well formed, is the handler's business.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace ui {

class LocalRequestServer : public QObject {
 public:
  // The answer to one line (given without its newline), sent back with a
  // newline.
  using Handler = std::function<QByteArray(const QByteArray& line)>;

  // max_line_bytes counts the newline; `refusal` answers a longer line.
  LocalRequestServer(qsizetype max_line_bytes, QByteArray refusal, Handler handler,
                     QObject* parent = nullptr);
  ~LocalRequestServer() override;

  // Listens at the path; a socket left there by a process that ended is
  // replaced, so the caller must know that no other server of its kind runs
  // (its instance lock says so). False when it cannot listen.
  bool Listen(const QString& path);
  QString Path() const;

 private:
  void OnNewConnection();
  void OnReadyRead(QLocalSocket* socket);
  void Answer(QLocalSocket* socket, const QByteArray& answer);

  qsizetype max_line_bytes_;
  QByteArray refusal_;
  Handler handler_;
  std::unique_ptr<QLocalServer> server_;
};

// Sends one line (a newline is added) and waits at most timeout_ms for each
// step: the connection, the write, the answer. The answer without its
// newline, or nothing when the server could not be reached or kept silent.
std::optional<QByteArray> SendLocalRequest(const QString& path, const QByteArray& line,
                                           int timeout_ms);

}  // namespace ui
