// One HTTP or HTTPS GET of a file, run on the calling thread's event loop:
// it reports each piece that arrives and its end, and can be aborted at any
// time. Only a 2xx answer counts: an error page is not the file. Redirects are
// followed, but never from https to http. A body larger than the size limit
// (1 GiB), announced or arriving, fails as too large rather than filling the
// memory.
#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkReply;

struct UrlDownloadResult {
  QByteArray data;
  int http_status = 0;  // 0 when no answer came
  QString error;        // empty on success and when aborted
  bool aborted = false;
  bool ok() const { return error.isEmpty() && !aborted; }
};

class UrlDownload {
 public:
  // What the failures say: before an answer, and after it.
  static const char kCannotConnect[];
  static const char kDownloadFailed[];
  static constexpr qint64 kDefaultSizeLimit = qint64{1} << 30;
  static constexpr int kDefaultTimeoutMs = 60000;

  // Bytes received so far and the length the server announced (0 without one).
  using Progress = std::function<void(qint64 received, qint64 expected)>;
  using Finished = std::function<void(const UrlDownloadResult& result)>;

  UrlDownload(Progress progress, Finished finished, qint64 size_limit = kDefaultSizeLimit);
  // A transfer still running is dropped without a report.
  ~UrlDownload();
  UrlDownload(const UrlDownload&) = delete;
  UrlDownload& operator=(const UrlDownload&) = delete;

  // Starts the transfer. An address that is not http or https (or names no
  // server) fails at once: its report comes before Start returns.
  void Start(const QUrl& url, int timeout_ms = kDefaultTimeoutMs);
  // Ends a running transfer; its report says aborted.
  void Abort();
  bool IsRunning() const { return !reply_.isNull(); }

 private:
  void OnMetaData();
  void OnReadyRead();
  void OnFinished();
  // Ends the transfer with an error of ours (the reply is aborted).
  void FailWith(const QString& error);
  void Report();

  Progress progress_;
  Finished finished_;
  qint64 size_limit_;
  qint64 expected_ = 0;
  QNetworkAccessManager network_;
  QPointer<QNetworkReply> reply_;
  UrlDownloadResult result_;
  bool aborting_ = false;
};
