/*
 * Drives a UrlDownload from a modal dialog. OnOK starts it, its progress callback writes the
 * status line, and its end callback leads through OnTransferEnd to Finish, which closes the
 * dialog. A close request during a transfer only sets abort_requested_ and aborts; the dialog
 * closes once the transfer's report reaches Finish. idle_ is false from the start until that
 * report and decides what OnOK and OnClose do.
 */
#include "app/url_download_dlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>

#include "app/url_download.h"
#include "ui/controls/dialog_controls.h"
#include "ui/controls/hover_icon_button.h"
#include "ui/framework/dialog_service.h"
#include "ui/resources/resource_ids.h"

#ifndef ORVEX_DEFAULT_DOWNLOAD_URL
// A build can define this beforehand to give the address field its initial text.
#define ORVEX_DEFAULT_DOWNLOAD_URL ""
#endif

namespace {

constexpr UINT kDownloadIcon = 155;
// The template's 287 x 46 dialog units at the dialog font.
constexpr QSize kDialogSize(430, 75);

}  // namespace

CUrlDownloadDlg::CUrlDownloadDlg(QWidget* parent)
    : QDialog(parent),
      download_button_(
          ui::MakeDialogIconButton(this, ui::IDOK, QStringLiteral("Download"), kDownloadIcon)),
      cancel_button_(ui::MakeDialogIconButton(this, ui::IDCANCEL, QStringLiteral("Cancel"),
                                              ui::res::IDI_DIALOG_CANCEL)),
      url_edit_(new QLineEdit(QString::fromUtf8(ORVEX_DEFAULT_DOWNLOAD_URL), this)),
      status_(new QLabel(this)) {
  setWindowTitle(QStringLiteral("Download from URL"));
  resize(kDialogSize);
  url_edit_->setObjectName(QStringLiteral("Url"));
  ui::SetDlgCtrlID(*url_edit_, kUrlId);
  status_->setObjectName(QStringLiteral("Status"));
  ui::SetDlgCtrlID(*status_, kStatusId);
  download_button_->setDefault(true);
  connect(download_button_, &QPushButton::clicked, this, [this] { OnOK(); });
  // This class's reject goes through OnClose, so Cancel aborts a running transfer instead of
  // leaving at once.
  connect(cancel_button_, &QPushButton::clicked, this, &CUrlDownloadDlg::reject);

  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("URL"), this), 0, 0);
  layout->addWidget(url_edit_, 0, 1);
  layout->addWidget(download_button_, 0, 2);
  layout->addWidget(new QLabel(QStringLiteral("Status"), this), 1, 0);
  layout->addWidget(status_, 1, 1);
  layout->addWidget(cancel_button_, 1, 2);
  layout->setColumnStretch(1, 1);
}

// Defined here, where UrlDownload is a complete type, because the unique_ptr has to delete it.
CUrlDownloadDlg::~CUrlDownloadDlg() = default;

void CUrlDownloadDlg::OnOK() {
  if (!idle_)
    return;
  url_ = url_edit_->text().trimmed();
  if (url_.isEmpty())
    return;
  download_button_->setEnabled(false);
  // Set before Start, which reports an unusable address before it returns. Finish sets idle_ back
  // to true during that call, and clearing it afterwards would leave the dialog busy.
  idle_ = false;
  abort_requested_ = false;
  SetStatus(QStringLiteral("Connecting to site..."));
  download_ = std::make_unique<UrlDownload>(
      [this](qint64 received, qint64 expected) { OnProgress(received, expected); },
      [this](const UrlDownloadResult& result) { OnTransferEnd(result); });
  download_->Start(QUrl(url_));
}

void CUrlDownloadDlg::OnProgress(qint64 received, qint64 expected) {
  // Both stay below the download's size limit, so they fit an int.
  SetStatus(QString::asprintf("%d/%d", static_cast<int>(received), static_cast<int>(expected)));
}

// An aborted transfer has an empty error too, so it takes the success path with no data; Finish
// then sees abort_requested_ and rejects.
void CUrlDownloadDlg::OnTransferEnd(const UrlDownloadResult& result) {
  if (!result.error.isEmpty()) {
    Fail(result.error);
    return;
  }
  data_ = result.data;
  // Fits an int: the default size limit of 1,073,741,824 bytes is half of what an int can count.
  byte_count_ = static_cast<int>(data_.size());
  Finish(false);
}

void CUrlDownloadDlg::OnClose() {
  if (idle_) {
    // The base class is named on purpose: this class's reject() calls OnClose and would recurse
    // without end.
    QDialog::reject();
    return;
  }
  abort_requested_ = true;
  download_button_->setEnabled(false);
  SetStatus(QStringLiteral("Aborting transfer..."));
  if (download_)
    download_->Abort();
}

void CUrlDownloadDlg::reject() {
  OnClose();
}

void CUrlDownloadDlg::SetStatus(const QString& text) {
  status_->setText(text);
}

void CUrlDownloadDlg::Fail(const QString& text) {
  error_text_ = text;
  Finish(true);
}

void CUrlDownloadDlg::Finish(bool failed) {
  idle_ = true;
  // Tested before the failure, so a transfer the user gave up closes without a message even if it
  // ended in an error.
  if (abort_requested_) {
    QDialog::reject();
    return;
  }
  if (failed) {
    ui::AfxMessageBox(error_text_, ui::MB_OK);
    QDialog::reject();
    return;
  }
  QDialog::accept();
}

std::optional<DownloadedFile> RunUrlDownload(CUrlDownloadDlg& dialog) {
  if (ui::Dialogs().DoModal(dialog) != ui::IDOK)
    return std::nullopt;
  return DownloadedFile{dialog.Url(), dialog.Data()};
}

void InstallUrlDownload(ProgramWindows& windows) {
  windows.download_from_url = [](QWidget* parent) {
    CUrlDownloadDlg dialog(parent);
    return RunUrlDownload(dialog);
  };
}
