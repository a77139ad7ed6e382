// The window of the start page's thumbnail list: a list view in icon mode
// that shows the list's items with their pictures, and hands double clicks,
// right clicks and the Del key to the list. It holds no entries of its own.
#pragma once

#include <QListView>
#include <vector>

class QStandardItemModel;

namespace imaging {

class CThumbnailListCtrl;

class ThumbnailListWindow : public QListView {
 public:
  ThumbnailListWindow(CThumbnailListCtrl& list, QWidget* parent);

  // Rebuilds the items from the list's texts and slots.
  void RebuildItems();
  // Shows slot i's picture again on item i (when there is such an item).
  void RefreshPicture(int item);
  // The selected items, in increasing order.
  std::vector<int> SelectedItems() const;
  // Selects exactly these items.
  void SelectItems(const std::vector<int>& items);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  CThumbnailListCtrl& list_;
  QStandardItemModel* model_;
};

}  // namespace imaging
