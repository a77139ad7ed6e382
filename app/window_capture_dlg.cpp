/*
 * Fills a list from a snapshot of the desktop's windows and gives back the entry the user accepts.
 * The constructor builds the controls and then calls OnInitDialog, which stores each window's id
 * beside its title; accept() reads both back before the dialog closes. InstallWindowCapture wraps
 * this in a function that makes a new dialog, and so a new snapshot, for each call.
 */
#include "app/window_capture_dlg.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

#include "ui/controls/dialog_controls.h"
#include "ui/controls/hover_icon_button.h"
#include "ui/framework/dialog_service.h"
#include "ui/resources/resource_ids.h"

namespace {

constexpr UINT kOkIcon = 155;
// The template's 297 x 81 dialog units at the dialog font.
constexpr QSize kDialogSize(446, 132);

}  // namespace

CWindowCaptureDlg::CWindowCaptureDlg(DesktopWindows& desktop, QWidget* parent)
    : QDialog(parent),
      ok_button_(ui::MakeDialogIconButton(this, ui::IDOK, QStringLiteral("OK"), kOkIcon)),
      cancel_button_(ui::MakeDialogIconButton(this, ui::IDCANCEL, QStringLiteral("Cancel"),
                                              ui::res::IDI_DIALOG_CANCEL)),
      window_list_(new QListWidget(this)) {
  setWindowTitle(QStringLiteral("Capture"));
  // In front of every other window, so that it stays visible over the one
  // the user looks for.
  setWindowFlag(Qt::WindowStaysOnTopHint);
  resize(kDialogSize);
  ok_button_->setDefault(true);
  connect(ok_button_, &QPushButton::clicked, this, &CWindowCaptureDlg::accept);
  connect(cancel_button_, &QPushButton::clicked, this, &QDialog::reject);
  window_list_->setObjectName(QStringLiteral("WindowList"));
  ui::SetDlgCtrlID(*window_list_, kWindowListId);
  window_list_->setSelectionMode(QAbstractItemView::SingleSelection);

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok_button_);
  buttons->addWidget(cancel_button_);
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(window_list_, 1);
  layout->addLayout(buttons);
  OnInitDialog(desktop);
}

void CWindowCaptureDlg::OnInitDialog(DesktopWindows& desktop) {
  // Collected before the dialog shows, so it never lists itself.
  const std::vector<DesktopWindow> windows = desktop.TopLevelWindows();
  for (const CaptureChoice& choice : CaptureChoices(windows, desktop.Desktop())) {
    // Given the list as its parent, the item is appended to it and owned by it.
    auto* item = new QListWidgetItem(choice.title, window_list_);
    // The id travels as a qulonglong, and accept() has to read it back as the same type.
    item->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(choice.window));
  }
  // An empty list has no row 0, so there is no current item and accept() leaves the dialog open.
  window_list_->setCurrentRow(0);
}

void CWindowCaptureDlg::accept() {
  const QListWidgetItem* item = window_list_->currentItem();
  if (item == nullptr)
    return;
  // Both results are stored before QDialog::accept ends the modal loop, after which the caller
  // reads them.
  chosen_window_ = static_cast<quintptr>(item->data(Qt::UserRole).toULongLong());
  chosen_title_ = item->text();
  QDialog::accept();
}

void InstallWindowCapture(ProgramWindows& windows, std::shared_ptr<DesktopWindows> desktop) {
  windows.desktop_windows = desktop;
  // The captured shared_ptr keeps the desktop alive for as long as this function is stored. It is
  // dereferenced on each call, so it must not be null.
  windows.choose_window_to_capture = [desktop](QWidget* parent) -> std::optional<quintptr> {
    CWindowCaptureDlg dialog(*desktop, parent);
    if (ui::Dialogs().DoModal(dialog) != ui::IDOK)
      return std::nullopt;
    return dialog.ChosenWindow();
  };
}
