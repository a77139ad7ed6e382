/*
 * Shows the list's entries as icons with their names below and passes user input back to the list.
 * Row i of the model stands for entry i, so row numbers go unchanged in both directions. The list
 * calls RebuildItems to renew the rows and RefreshPicture when one slot has a new picture; double
 * clicks, right clicks and Del are handed to the list, which decides what they do.
 */
#include "imaging/widgets/thumbnail_list_window.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPixmap>
#include <QStandardItemModel>

#include "imaging/widgets/thumbnail_list.h"
#include "ui/controls/dialog_controls.h"
#include "ui/framework/window_messages.h"

namespace imaging {
namespace {

// Room around a thumbnail and for its name under it.
constexpr int kGridMargin = 16;
constexpr int kTextLines = 2;

}  // namespace

ThumbnailListWindow::ThumbnailListWindow(CThumbnailListCtrl& list, QWidget* parent)
    : QListView(parent), list_(list), model_(new QStandardItemModel(this)) {
  setObjectName(QStringLiteral("ThumbnailList"));
  ui::SetDlgCtrlID(*this, CThumbnailListCtrl::kControlId);
  setModel(model_);
  setViewMode(QListView::IconMode);
  setMovement(QListView::Static);
  setResizeMode(QListView::Adjust);
  setWrapping(true);
  setFlow(QListView::LeftToRight);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setUniformItemSizes(true);
  setWordWrap(true);
  const QSize box(list.Images().Width(), list.Images().Height());
  setIconSize(box);
  // A cell holds the box, the margin and two lines of text: a box of 100 x 80 with a line height
  // of 15 gives 116 x 126.
  setGridSize(QSize(box.width() + kGridMargin,
                    box.height() + kGridMargin + kTextLines * fontMetrics().height()));
  connect(this, &QListView::doubleClicked, this,
          [this](const QModelIndex& index) { list_.OnItemDblClk(index.row()); });
}

void ThumbnailListWindow::RebuildItems() {
  model_->clear();
  const QStringList& texts = list_.ItemTexts();
  for (int i = 0; i < texts.size(); ++i) {
    auto* item = new QStandardItem(texts[i]);
    item->setEditable(false);
    item->setIcon(QIcon(QPixmap::fromImage(list_.Images().Image(i))));
    item->setToolTip(list_.Entry(i));
    model_->appendRow(item);
  }
  viewport()->update();
}

void ThumbnailListWindow::RefreshPicture(int item) {
  // The row may be absent: the list keeps up to 21 entries but shows 20, and it can report a
  // picture before the rows are rebuilt.
  if (QStandardItem* entry = model_->item(item))
    entry->setIcon(QIcon(QPixmap::fromImage(list_.Images().Image(item))));
}

std::vector<int> ThumbnailListWindow::SelectedItems() const {
  std::vector<int> items;
  for (const QModelIndex& index : selectionModel()->selectedIndexes())
    items.push_back(index.row());
  // Qt returns the selection in no fixed order, while OnDeleteImage walks this result backwards
  // and relies on it being ascending.
  std::sort(items.begin(), items.end());
  return items;
}

void ThumbnailListWindow::SelectItems(const std::vector<int>& items) {
  selectionModel()->clearSelection();
  for (const int item : items) {
    selectionModel()->select(model_->index(item, 0), QItemSelectionModel::Select);
  }
}

void ThumbnailListWindow::keyPressEvent(QKeyEvent* event) {
  // Del asks the same question as the command does.
  if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
    SendMessage(list_.GetSafeHwnd(), ui::WM_COMMAND, CThumbnailListCtrl::ID_DELETE_IMAGE, 0);
    event->accept();
    return;
  }
  QListView::keyPressEvent(event);
}

void ThumbnailListWindow::contextMenuEvent(QContextMenuEvent* event) {
  const QModelIndex index = indexAt(event->pos());
  // Empty space becomes -1, which OnItemRClick ignores.
  list_.OnItemRClick(index.isValid() ? index.row() : -1, event->globalPos());
  event->accept();
}

}  // namespace imaging
