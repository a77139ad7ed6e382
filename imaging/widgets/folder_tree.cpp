/*
 * Keeps a tree view over a file-system model in step with the list window paired with it. A folder
 * picked in the tree passes through SelectionChanged, which records its path and sends it out. A
 * folder from the list arrives as window text, then WM_FOLDER_CHANGED makes OnFolderChanged hand
 * that text to SelectPath, so the text has to come first. While tunnelling_ is set, the view's own
 * selection signal is ignored, which lets SelectPath move the current item and report once at the
 * end.
 */
#include "imaging/widgets/folder_tree.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>

#include "imaging/widgets/folder_messages.h"
#include "ui/framework/dialog_service.h"
#include "ui/framework/message_map.h"
#include "ui/framework/window_messages.h"

namespace imaging {
namespace {

const QString kRoot = QStringLiteral("/");

}  // namespace

CFolderTreeCtrl::CFolderTreeCtrl(QWidget* parent)
    : QTreeView(parent), model_(new QFileSystemModel(this)) {
  setObjectName(QStringLiteral("FolderTree"));
  // The one-pixel frame of the pane's tree.
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  model_->setReadOnly(true);
  setModel(model_);
  // Only the names: size, type and date say nothing of folders.
  for (int column = 1; column < model_->columnCount(); ++column)
    hideColumn(column);
  setHeaderHidden(true);
  setUniformRowHeights(true);
  // setModel gives the view a new selection model, so this connection has to come after it.
  connect(
      selectionModel(), &QItemSelectionModel::currentChanged, this,
      [this](const QModelIndex& current) { SelectionChanged(current, model_->filePath(current)); });
  // The first population: the root, until the list hands over its folder.
  model_->setRootPath(kRoot);
  InsertDriveItems(QModelIndex());
}

CFolderTreeCtrl::~CFolderTreeCtrl() = default;

QModelIndex CFolderTreeCtrl::IndexOf(const QString& path) const {
  return model_->index(QDir::cleanPath(path));
}

void CFolderTreeCtrl::AssociateList(HWND list) {
  if (list == list_)
    return;
  list_ = list;
  // With no current item the root stands in, so that pairing still sends a first report.
  const QModelIndex current = currentIndex().isValid() ? currentIndex() : model_->index(kRoot);
  SelectionChanged(current, model_->filePath(current));
}

HWND CFolderTreeCtrl::ReportTarget() const {
  return list_ != nullptr ? list_ : ui::WindowHandleOf(parentWidget());
}

void CFolderTreeCtrl::SelectionChanged(const QModelIndex& item, const QString& folder_path) {
  if (!item.isValid() || tunnelling_)
    return;
  const HWND target = ReportTarget();
  selected_folder_path_ = folder_path;
  if (!IsWindow(target))
    return;
  if (list_ != nullptr && !folder_path.isEmpty())
    SetWindowText(list_, WithSeparator(folder_path));
  SendMessage(target, WM_SHELL_SELECT, kFolderSelected, static_cast<LPARAM>(item.internalId()));
}

void CFolderTreeCtrl::SelectPath(QString path) {
  if (!QFileInfo::exists(path)) {
    ui::Dialogs().MessageBox(this, path, QStringLiteral("Folder not found"), ui::MB_ICONERROR);
    return;
  }
  QString folder = QDir::cleanPath(path);
  // Both sides are cleaned first, because the recorded path may end in '/': "/home/a/" and
  // "/home/a" count as the same folder.
  if (!selected_folder_path_.isEmpty() && QDir::cleanPath(selected_folder_path_) == folder)
    return;
  path = WithSeparator(path);
  tunnelling_ = true;
  // The deepest folder of the path that the tree holds (a hidden folder is
  // not shown, nor what lies in it).
  QModelIndex target = model_->index(folder);
  // For "/home/a/.cache/x" with ".cache" hidden, the lookups of "x" and ".cache" fail and the walk
  // stops at "/home/a". The root ends the walk in any case.
  while (!target.isValid() && folder != kRoot) {
    folder = QFileInfo(folder).path();
    target = model_->index(folder);
  }
  for (QModelIndex above = target.parent(); above.isValid(); above = above.parent())
    expand(above);
  if (target.isValid()) {
    setCurrentIndex(target);
    expand(target);
    scrollTo(target);
  }
  tunnelling_ = false;
  // The report carries the path that was asked for, even when only a folder above it could be
  // selected.
  SelectionChanged(currentIndex(), path);
}

void CFolderTreeCtrl::BuildTree(const QString& path) {
  setUpdatesEnabled(false);
  tunnelling_ = true;
  collapseAll();
  setCurrentIndex(QModelIndex());
  tunnelling_ = false;
  // Otherwise SelectPath would take the folder selected before the rebuild for the current one and
  // return early.
  selected_folder_path_.clear();
  const QString root = path.isEmpty() ? kRoot : path;
  model_->setRootPath(root);
  // An invalid root index shows "/" itself as the top item; a given path becomes the hidden root,
  // and only its children show.
  const QModelIndex top = path.isEmpty() ? QModelIndex() : model_->index(root);
  setRootIndex(top);
  InsertDriveItems(top);
  setUpdatesEnabled(true);
  viewport()->update();
}

bool CFolderTreeCtrl::InsertDriveItems(const QModelIndex& parent) {
  // There are no drives: the one item at the top is the root itself.
  if (!parent.isValid())
    expand(model_->index(kRoot));
  return true;
}

LRESULT CFolderTreeCtrl::OnFolderChanged(WPARAM, LPARAM) {
  const QString path = window_text_;
  if (!rebuilt_) {
    BuildTree(QString());
    rebuilt_ = true;
  }
  SelectPath(path);
  return 0;
}

LRESULT CFolderTreeCtrl::WindowProc(const platform::Message& message) {
  switch (message.msg) {
    case WM_FOLDER_CHANGED:
      return OnFolderChanged(message.wParam, message.lParam);
    case ui::WM_SETTEXT:
      window_text_ = WindowTextOf(message.lParam);
      return TRUE;
    default:
      return ui::MessageWindow::WindowProc(message);
  }
}

}  // namespace imaging
