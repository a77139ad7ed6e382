/*
 * Runs one GET through the signals of a Qt network reply and gathers the outcome in result_. Start
 * resets that state and connects the reply: OnMetaData judges the status and the announced length,
 * OnReadyRead collects the body, and OnFinished settles the result. A failure found while the
 * answer arrives goes through FailWith, which aborts the reply so that the same OnFinished still
 * makes the report. reply_ is cleared before the finished callback runs, so IsRunning() is already
 * false there.
 */
#include "app/url_download.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QNetworkRequest>

const char UrlDownload::kCannotConnect[] = "cannot connect to remote server";
const char UrlDownload::kDownloadFailed[] = "An error occurred while downloading the file";

namespace {

bool IsSuccess(int status) {
  return status >= 200 && status <= 299;
}

bool IsRedirect(int status) {
  return status >= 300 && status <= 399;
}

bool IsFetchable(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         !url.host().isEmpty();
}

// Megabytes, rounded up so that a file just over the limit does not read as
// equal to it; bytes below one.
QString SizeText(qint64 bytes) {
  constexpr qint64 kMegabyte = qint64{1} << 20;
  if (bytes < kMegabyte)
    return QStringLiteral("%1 bytes").arg(bytes);
  // One byte over 1 GiB gives 1025 MB, while a limit of exactly 1 GiB reads 1024 MB.
  return QStringLiteral("%1 MB").arg((bytes + kMegabyte - 1) / kMegabyte);
}

// A download past the size limit: the announced size when there is one.
QString TooLarge(qint64 announced, qint64 limit) {
  if (announced > 0) {
    return QStringLiteral("The file is too large: %1, more than the %2 a download may have.")
        .arg(SizeText(announced), SizeText(limit));
  }
  return QStringLiteral("The file is too large: more than the %1 a download may have.")
      .arg(SizeText(limit));
}

QString ServerAnswered(const QNetworkReply& reply, int status) {
  const QString reason = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
  // Some answers carry no reason phrase; trimmed() then drops the space left after the number, as
  // in "The server answered 404".
  return QStringLiteral("The server answered %1 %2").arg(status).arg(reason).trimmed();
}

}  // namespace

UrlDownload::UrlDownload(Progress progress, Finished finished, qint64 size_limit)
    : progress_(std::move(progress)), finished_(std::move(finished)), size_limit_(size_limit) {}

UrlDownload::~UrlDownload() {
  if (reply_) {
    // Disconnected first: abort() makes the reply emit finished, which would otherwise run
    // OnFinished and report from an object being destroyed.
    reply_->disconnect();
    reply_->abort();
    delete reply_.data();
  }
}

void UrlDownload::Start(const QUrl& url, int timeout_ms) {
  result_ = {};
  expected_ = 0;
  aborting_ = false;
  if (!IsFetchable(url)) {
    result_.error = QString::fromLatin1(kCannotConnect);
    Report();
    return;
  }
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::UserAgentHeader, QCoreApplication::applicationName());
  request.setRawHeader("Accept", "*/*");
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
  // When no bytes move for this long, Qt aborts the reply itself. aborting_ stays false then, so
  // OnFinished reports an error and not an abort.
  request.setTransferTimeout(timeout_ms);
  reply_ = network_.get(request);
  QObject::connect(reply_, &QNetworkReply::metaDataChanged, &network_, [this] { OnMetaData(); });
  QObject::connect(reply_, &QNetworkReply::readyRead, &network_, [this] { OnReadyRead(); });
  QObject::connect(reply_, &QNetworkReply::finished, &network_, [this] { OnFinished(); });
}

void UrlDownload::Abort() {
  if (!reply_)
    return;
  aborting_ = true;
  reply_->abort();
}

void UrlDownload::OnMetaData() {
  const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid())
    return;
  result_.http_status = status.toInt();
  // A redirect on its way is no answer yet; one that is not followed ends
  // the transfer, and the end says so.
  if (IsRedirect(result_.http_status))
    return;
  if (!IsSuccess(result_.http_status)) {
    FailWith(ServerAnswered(*reply_, result_.http_status));
    return;
  }
  const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
  // 0 stands for an unannounced length and passes the check below, so OnReadyRead has to hold the
  // limit as well.
  expected_ = length.isValid() ? length.toLongLong() : 0;
  if (expected_ > size_limit_)
    FailWith(TooLarge(expected_, size_limit_));
}

void UrlDownload::OnReadyRead() {
  if (!reply_ || aborting_ || !result_.error.isEmpty() || !IsSuccess(result_.http_status))
    return;
  const QByteArray piece = reply_->readAll();
  if (piece.isEmpty())
    return;
  // Checked before appending, so the data never grows past the limit: with a limit of 10 and 6
  // bytes held, 4 more pass and 5 fail.
  if (result_.data.size() + piece.size() > size_limit_) {
    FailWith(TooLarge(0, size_limit_));
    return;
  }
  result_.data += piece;
  if (progress_)
    progress_(result_.data.size(), expected_);
}

void UrlDownload::FailWith(const QString& error) {
  // Set before the abort, because OnFinished keeps an error it finds here and would otherwise call
  // this a failed download.
  result_.error = error;
  result_.data.clear();
  if (reply_)
    reply_->abort();
}

void UrlDownload::OnFinished() {
  if (!reply_)
    return;
  // What arrived with the end has not been read yet.
  if (reply_->error() == QNetworkReply::NoError)
    OnReadyRead();
  // Kept in a local because the reason phrase and the error are still read below. The reply is in
  // the middle of its own signal, so it is deleted later, from the event loop.
  QNetworkReply* reply = reply_;
  reply_.clear();
  reply->deleteLater();
  if (aborting_) {
    result_.aborted = true;
    result_.data.clear();
  } else if (result_.error.isEmpty()) {
    // The status is tested before Qt's error, since a 404 sets both and the server's answer says
    // more. A 200 whose connection breaks halfway gets as far as kDownloadFailed.
    const int status = result_.http_status;
    if (status == 0)
      result_.error = QString::fromLatin1(kCannotConnect);
    else if (!IsSuccess(status))
      result_.error = ServerAnswered(*reply, status);
    else if (reply->error() != QNetworkReply::NoError)
      result_.error = QString::fromLatin1(kDownloadFailed);
  }
  if (!result_.error.isEmpty())
    result_.data.clear();
  Report();
}

void UrlDownload::Report() {
  if (finished_)
    finished_(result_);
}
