/*
 * Asks for four source documents, a channel of each and a colour space. The constructor lays out
 * the lists but leaves the source lists empty; OnInitDialog fills them with the documents that can
 * be listed when the dialog opens and selects the starting entries. OnOK copies the selections
 * into the public members for the caller. Nothing here goes through ddx, so those two methods do
 * all the transfer.
 */
#include "imaging/dialogs/combine_dlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "imaging/dialogs/document_list.h"

namespace {

constexpr int kSourceLists[4] = {1010, 1011, 1012, 1013};
constexpr int kChannelLists[4] = {1014, 1018, 1019, 1020};
constexpr int kCombineSpaceList = 1015;

}  // namespace

CCombineDlg::CCombineDlg(QWidget* parent) : CommandDialog(parent, QStringLiteral("Combine")) {
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  const QString labels[4] = {QStringLiteral("Red / H / Y / X :"),
                             QStringLiteral("Green / S / U / I / Y :"),
                             QStringLiteral("Blue / L / V / Q / Z :"), QStringLiteral("Alpha :")};
  // The position in this list is the value stored in channels, so the order must match the
  // numbering there: position 2 is green.
  const QStringList channel_names{QStringLiteral("gray"), QStringLiteral("red"),
                                  QStringLiteral("green"), QStringLiteral("blue")};
  for (int i = 0; i < 4; ++i) {
    grid->addWidget(new QLabel(labels[i], this), i, 0);
    QComboBox* source = MakeList(kSourceLists[i], {});
    source->setMinimumContentsLength(20);
    grid->addWidget(source, i, 1);
    grid->addWidget(MakeList(kChannelLists[i], channel_names), i, 2);
  }
  grid->addWidget(new QLabel(QStringLiteral("Color space :"), this), 4, 0);
  grid->addWidget(MakeList(kCombineSpaceList,
                           {QStringLiteral("RGB"), QStringLiteral("HSL"), QStringLiteral("YUV"),
                            QStringLiteral("YIQ"), QStringLiteral("XYZ")}),
                  4, 1);
  layout->addLayout(grid);
  AddButtonRow(*layout);
}

void CCombineDlg::OnInitDialog() {
  for (int i = 0; i < 4; ++i) {
    auto* source = ItemAs<QComboBox>(kSourceLists[i]);
    // Only the fourth source, alpha, gets a "(None)" entry, and since that entry comes first,
    // alpha starts out unset.
    imaging::FillDocumentList(*source, i == 3);
    source->setCurrentIndex(0);
    ItemAs<QComboBox>(kChannelLists[i])->setCurrentIndex(channels[static_cast<std::size_t>(i)]);
  }
  ItemAs<QComboBox>(kCombineSpaceList)->setCurrentIndex(colour_space);
}

bool CCombineDlg::OnOK() {
  for (std::size_t i = 0; i < 4; ++i) {
    // The pointer comes from the entry's item data and is not owned by the dialog. It is null for
    // "(None)" or when the list has no selection.
    sources[i] = imaging::SelectedDocument(*ItemAs<QComboBox>(kSourceLists[i]));
    channels[i] = ItemAs<QComboBox>(kChannelLists[i])->currentIndex();
  }
  colour_space = ItemAs<QComboBox>(kCombineSpaceList)->currentIndex();
  return true;
}
