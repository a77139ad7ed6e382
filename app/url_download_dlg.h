// The "Download from URL" dialog: the user types the address of an image
// file and presses "Download"; the dialog fetches it while it stays open
// (the event loop runs), shows the bytes received in its status line, and
// closes with OK and the bytes, or with Cancel after saying what failed.
// Closing it, Cancel and Escape during a transfer abort the transfer and
// cancel the dialog without a message. No transfer outlives the dialog.
#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <memory>
#include <optional>

#include "app/program_windows.h"
#include "platform/wintypes.h"

class QLabel;
class QLineEdit;
class UrlDownload;
struct UrlDownloadResult;

namespace ui {
class CHoverIconButton;
}

class CUrlDownloadDlg : public QDialog {
 public:
  static constexpr UINT IDD = 151;
  static constexpr int kStatusId = 1003;
  static constexpr int kUrlId = 1004;

  explicit CUrlDownloadDlg(QWidget* parent);
  // Whatever is still open goes with the dialog.
  ~CUrlDownloadDlg() override;

  // "Download": starts the transfer of the typed address (nothing for an
  // empty one).
  void OnOK();
  // A close request: cancels when idle, aborts a running transfer.
  void OnClose();
  virtual void SetStatus(const QString& text);
  // Ends the dialog with a failure that is shown first (unless aborted).
  void Fail(const QString& text);
  void Finish(bool failed);

  // The results of OK: the address as typed, the bytes and their number.
  const QString& Url() const { return url_; }
  const QByteArray& Data() const { return data_; }
  int ByteCount() const { return byte_count_; }
  bool IsIdle() const { return idle_; }

  QLineEdit& UrlEdit() const { return *url_edit_; }
  ui::CHoverIconButton& DownloadButton() const { return *download_button_; }

  // Cancel, Escape and closing the window (which the dialog turns into a
  // reject).
  void reject() override;

 private:
  void OnProgress(qint64 received, qint64 expected);
  void OnTransferEnd(const UrlDownloadResult& result);

  ui::CHoverIconButton* download_button_;
  ui::CHoverIconButton* cancel_button_;
  QLineEdit* url_edit_;
  QLabel* status_;
  QString url_;
  QByteArray data_;
  int byte_count_ = 0;
  std::unique_ptr<UrlDownload> download_;
  bool abort_requested_ = false;
  bool idle_ = true;
  QString error_text_;
};

// Runs a download dialog through the dialog service; the file on OK.
std::optional<DownloadedFile> RunUrlDownload(CUrlDownloadDlg& dialog);

// Fills the program's "Download from URL ..." with the dialog.
void InstallUrlDownload(ProgramWindows& windows);
