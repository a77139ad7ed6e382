// One HTTP GET of an image file, waited for on the calling thread (the event
// loop keeps running meanwhile). A transfer succeeds only with a 2xx answer:
// an error page is not a picture.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

#include "app/program_windows.h"

struct UrlDownloadResult {
  QByteArray data;
  int http_status = 0;  // 0 when no answer came
  QString error;        // empty on success
  bool ok() const { return error.isEmpty(); }
};

// Fetches the address; gives up after timeout_ms without an answer.
UrlDownloadResult DownloadUrl(const QUrl& url, int timeout_ms = 60000);

// What the download dialog does on "Download": fetch the address as typed;
// on failure say why in a message box and give nothing.
std::optional<DownloadedFile> FetchFileForDialog(const QString& address);
