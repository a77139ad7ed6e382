#include "app/url_download.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "ui/framework/dialog_service.h"

UrlDownloadResult DownloadUrl(const QUrl& url, int timeout_ms) {
  UrlDownloadResult result;
  if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
    result.error = QStringLiteral("cannot connect to remote server");
    return result;
  }
  QNetworkAccessManager network;
  QNetworkRequest request(url);
  request.setRawHeader("Accept", "*/*");
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  request.setTransferTimeout(timeout_ms);
  QNetworkReply* reply = network.get(request);
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  if (!reply->isFinished())
    loop.exec();

  result.http_status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
  if (result.http_status != 0 && (result.http_status < 200 || result.http_status > 299)) {
    result.error =
        QStringLiteral("The server answered %1 %2").arg(result.http_status).arg(reason).trimmed();
  } else if (reply->error() != QNetworkReply::NoError) {
    result.error = QStringLiteral("An error occurred while downloading the file: %1")
                       .arg(reply->errorString());
  } else {
    result.data = reply->readAll();
  }
  reply->deleteLater();
  return result;
}

std::optional<DownloadedFile> FetchFileForDialog(const QString& address) {
  const UrlDownloadResult result = DownloadUrl(QUrl(address.trimmed()));
  if (!result.ok()) {
    ui::AfxMessageBox(result.error);
    return std::nullopt;
  }
  return DownloadedFile{address.trimmed(), result.data};
}
