/*
 * Builds the whole box in its constructor and keeps no pointers to its parts, so nothing in it
 * changes once it is shown.
 */
#include "app/about_dialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/resources/artwork.h"
#include "ui/resources/resource_ids.h"

namespace {

constexpr UINT kAboutBitmap = 209;

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("About Orvex"));
  auto* picture = new QLabel(this);
  picture->setPixmap(QPixmap::fromImage(ui::res::Bitmap(kAboutBitmap)));
  auto* texts = new QVBoxLayout;
  texts->addWidget(new QLabel(QStringLiteral("Orvex"), this));
  // The version is read once, here, so it has to be set on the application object before the box
  // is built.
  texts->addWidget(
      new QLabel(QStringLiteral("Version %1").arg(QCoreApplication::applicationVersion()), this));
  texts->addWidget(new QLabel(QStringLiteral("QUORVEL"), this));
  // Takes up the spare height, which keeps the labels at the top of the column and OK at its
  // bottom.
  texts->addStretch();
  auto* ok = new QPushButton(ui::res::Icon(ui::res::IDI_DIALOG_OK), QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("OK"));
  ok->setDefault(true);
  ok->setStyleSheet(QStringLiteral("text-align: left"));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  texts->addWidget(ok);
  // Being given the dialog, this layout becomes the dialog's own; the text column had no parent
  // until it is added below.
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(picture);
  layout->addLayout(texts);
}
