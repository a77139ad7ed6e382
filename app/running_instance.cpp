/*
 * Holds both ends of the hand-over: HandToRunningInstance builds a line with OpenFilesRequest and
 * sends it to the socket, and ParseOpenFilesRequest turns such a line back into paths. The parser
 * is strict about the encoding the builder writes, so the two must change together. One bad token
 * refuses the whole line instead of dropping a single file.
 */
#include "app/running_instance.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include "platform/paths.h"
#include "ui/framework/local_request_server.h"

namespace app {
namespace {

const QByteArray kOpen = QByteArrayLiteral("open");

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Only what OpenFilesRequest writes: unreserved characters and %XX escapes.
bool IsPercentEncoded(const QByteArray& token) {
  for (qsizetype i = 0; i < token.size(); ++i) {
    const char c = token[i];
    if (c == '%') {
      // The size test keeps both digits inside the token: "%4" fails since 0 + 2 >= 2, "%41"
      // passes.
      if (i + 2 >= token.size() || !IsHexDigit(token[i + 1]) || !IsHexDigit(token[i + 2]))
        return false;
      i += 2;
    } else if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '.' || c == '_' || c == '~')) {
      return false;
    }
  }
  return !token.isEmpty();
}

std::optional<QString> DecodedPath(const QByteArray& token) {
  if (!IsPercentEncoded(token))
    return std::nullopt;
  const QByteArray bytes = QByteArray::fromPercentEncoding(token);
  if (bytes.contains('\0'))
    return std::nullopt;
  // Stateless makes a sequence cut off at the token's end an error instead of input held for a
  // later call.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString path = utf8(bytes);
  if (utf8.hasError() || !path.startsWith(QLatin1Char('/')))
    return std::nullopt;
  return path;
}

}  // namespace

QString RunningInstanceSocketPath() {
  return QDir(QString::fromStdString(platform::RuntimeFolder()))
      .filePath(QStringLiteral("orvex-instance"));
}

QByteArray OpenFilesRequest(const QStringList& paths) {
  QByteArray request = kOpen;
  for (const QString& path : paths)
    request += ' ' + path.toUtf8().toPercentEncoding();
  return request;
}

std::optional<QStringList> ParseOpenFilesRequest(const QByteArray& line) {
  const QList<QByteArray> tokens = line.split(' ');
  // split gives at least one element, so constFirst is valid even for an empty line, which is
  // refused here.
  if (tokens.constFirst() != kOpen || tokens.size() - 1 > kMaxFiles)
    return std::nullopt;
  QStringList paths;
  for (qsizetype i = 1; i < tokens.size(); ++i) {
    std::optional<QString> path = DecodedPath(tokens[i]);
    if (!path)
      return std::nullopt;
    paths << *path;
  }
  return paths;
}

bool HandToRunningInstance(const QStringList& files, int timeout_ms) {
  QStringList paths;
  for (const QString& file : files)
    paths << QFileInfo(file).absoluteFilePath();
  const QByteArray request = OpenFilesRequest(paths);
  // The limit counts the newline too, hence >= here.
  if (request.size() >= kMaxOpenRequestBytes || paths.size() > kMaxFiles)
    return false;
  return ui::SendLocalRequest(RunningInstanceSocketPath(), request, timeout_ms) == QByteArray("1");
}

}  // namespace app
