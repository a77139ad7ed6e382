// The folder tree of the main frame's "Folder" pane: the folders of the file
// system from "/" down, in which the user picks the folder the start page's
// thumbnail list shows. Once, at the first exchange with the list, it opens
// the list's own folder; later folder changes the list makes by itself (a
// capture written elsewhere) are not shown here.
//
// The folders come from a QFileSystemModel, which lists a folder in its own
// thread when it is first opened, so a folder of many thousand entries never
// holds up the user-interface thread: its children arrive when listed.
//
// List and tree talk through their message windows: the tree puts the chosen
// folder into the list's window text and sends WM_SHELL_SELECT; the list
// answers the first one by putting its folder into the tree's window text and
// posting WM_FOLDER_CHANGED (folder_messages.h).
#pragma once

#include <QString>
#include <QTreeView>

#include "ui/framework/message_window.h"

class QFileSystemModel;

namespace imaging {

class CFolderTreeCtrl : public QTreeView, public ui::MessageWindow {
 public:
  explicit CFolderTreeCtrl(QWidget* parent = nullptr);
  ~CFolderTreeCtrl() override;

  // Pairs the tree with the thumbnail list's window and reports the current
  // selection to it, which starts their first exchange. Pairing with the same
  // list again does nothing.
  void AssociateList(HWND list);
  HWND AssociatedList() const { return list_; }

  // The window text (WM_SETTEXT): the folder the list hands over.
  const QString& WindowText() const { return window_text_; }
  // The folder of the last reported selection.
  const QString& GetSelectedFolderPath() const { return selected_folder_path_; }
  bool IsRebuilt() const { return rebuilt_; }
  bool IsTunnelling() const { return tunnelling_; }
  QFileSystemModel& Model() const { return *model_; }
  // The item of a folder path (invalid when the model has none).
  QModelIndex IndexOf(const QString& path) const;

  // WM_FOLDER_CHANGED: opens the folder of the window text, after rebuilding
  // the tree the first time.
  LRESULT OnFolderChanged(WPARAM wParam, LPARAM lParam);
  // A folder became the selected one: tells the list (see above) unless the
  // tree is walking to a folder itself.
  void SelectionChanged(const QModelIndex& item, const QString& folder_path);
  // Opens the tree at a folder and reports it once; a path that does not exist
  // shows "Folder not found" and changes nothing; the folder already selected
  // changes nothing either.
  void SelectPath(QString path);
  // Rebuilds the tree from a path; empty: the file-system root.
  void BuildTree(const QString& path);
  // The top level under the root: "/" (there are no drive letters here).
  bool InsertDriveItems(const QModelIndex& parent);

  LRESULT WindowProc(const platform::Message& message) override;

 private:
  HWND ReportTarget() const;

  QFileSystemModel* model_;
  HWND list_ = nullptr;
  bool rebuilt_ = false;
  bool tunnelling_ = false;
  QString selected_folder_path_;
  QString window_text_;
};

}  // namespace imaging
