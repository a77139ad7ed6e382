/*
 * Lists the labels in the order of Sizes(), so a row number is also the index that Apply takes. OK
 * and a double click both lead to accept(), which applies the current row and stores the result in
 * switched_ before the dialog closes.
 */
#include "video_device/dialogs/resolution_dialog.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

namespace video_device {

ResolutionDialog::ResolutionDialog(ResolutionChoice& choice, QWidget* parent)
    : QDialog(parent), choice_(choice), list_(new QListWidget(this)) {
  setWindowTitle(tr("Resolution"));
  for (int i = 0; i < static_cast<int>(choice.Sizes().size()); ++i)
    list_->addItem(QString::fromStdString(choice.Label(i)));
  list_->setCurrentRow(choice.CurrentIndex());
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // accept() is virtual, so this connection runs the override below.
  connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addWidget(buttons);
}

void ResolutionDialog::accept() {
  // The camera reports a refusal itself and keeps its old size; the dialog
  // closes either way.
  switched_ = choice_.Apply(list_->currentRow());
  QDialog::accept();
}

}  // namespace video_device
