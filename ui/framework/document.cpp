/*
 * Ties views to their document and runs its save and close sequences. AddView and RemoveView keep
 * the list and the view's back pointer in step, and updates and title changes walk that list. The
 * save commands and the question asked on closing meet in DoSave, which leaves the writing to
 * OnSaveDocument and takes over path and modified flag after it succeeded. On File Close,
 * SaveModified must agree before OnCloseDocument runs, because that ends with the template
 * deleting the object.
 */
#include "ui/framework/document.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "ui/framework/application.h"
#include "ui/framework/child_frame.h"
#include "ui/framework/command_map.h"
#include "ui/framework/dialog_service.h"
#include "ui/framework/doc_template.h"
#include "ui/framework/framework_ids.h"
#include "ui/framework/resource_tables.h"
#include "ui/framework/view.h"

namespace ui {

Document::Document() = default;

Document::~Document() {
  // Views that outlive the document (their frames are being deleted) must not
  // reach back into it.
  for (View* view : views_)
    view->document_ = nullptr;
}

void Document::SetTitle(const QString& title) {
  title_ = title;
  UpdateFrameTitles();
}

void Document::SetPathName(const QString& path, bool add_to_mru) {
  // Kept absolute, so that a later change of the working directory does not redirect the next
  // save.
  path_ = QFileInfo(path).absoluteFilePath();
  SetTitle(QFileInfo(path).fileName());
  if (add_to_mru) {
    if (auto* app = Application::Instance())
      app->AddToRecentFileList(path_);
  }
}

void Document::AddView(View* view) {
  if (view == nullptr || std::find(views_.begin(), views_.end(), view) != views_.end())
    return;
  // A view belongs to one document at a time. Leaving the old one first keeps that document from
  // updating a view whose back pointer names another.
  if (view->document_ != nullptr && view->document_ != this)
    view->document_->RemoveView(view);
  views_.push_back(view);
  view->document_ = this;
}

void Document::RemoveView(View* view) {
  auto it = std::find(views_.begin(), views_.end(), view);
  if (it == views_.end())
    return;
  views_.erase(it);
  view->document_ = nullptr;
}

void Document::UpdateAllViews(View* sender, LPARAM hint, const void* hint_object) {
  // A view's update may close views; walk a copy and skip the ones gone.
  const std::vector<View*> views = views_;
  for (View* view : views) {
    if (view == sender)
      continue;
    if (std::find(views_.begin(), views_.end(), view) == views_.end())
      continue;
    view->OnUpdate(sender, hint, hint_object);
  }
}

bool Document::OnNewDocument() {
  DeleteContents();
  SetModifiedFlag(false);
  return true;
}

bool Document::OnOpenDocument(const QString&) {
  DeleteContents();
  SetModifiedFlag(false);
  return true;
}

// The base writes nothing and reports failure, so DoSave fails for a class that does not override
// this.
bool Document::OnSaveDocument(const QString&) {
  return false;
}

void Document::OnCloseDocument() {
  // Stops a second entry while the frames are closing, which would otherwise ask the template to
  // delete the document twice.
  if (closing_)
    return;
  closing_ = true;
  // RemoveView changes views_ inside the loop, so the loop walks a copy.
  const std::vector<View*> views = views_;
  for (View* view : views) {
    ChildFrame* frame = view->GetParentFrame();
    RemoveView(view);
    if (frame != nullptr)
      frame->CloseForDocument();
  }
  DeleteContents();
  if (template_ != nullptr)
    template_->RemoveDocument(this);  // deletes this
}

bool Document::SaveModified() {
  if (!IsModified())
    return true;
  QString name = path_.isEmpty() ? title_ : QFileInfo(path_).fileName();
  const QString question = Resources().String(kStrAskToSave).arg(name);
  switch (AfxMessageBox(question, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDYES:
      // Yes lets the close go on only if the save succeeded; cancelling the file dialog keeps the
      // document open.
      return DoFileSave();
    case IDNO:
      return true;
    default:
      return false;
  }
}

bool Document::CanCloseFrame(ChildFrame* frame) {
  for (View* view : views_) {
    ChildFrame* other = view->GetParentFrame();
    // With two frames open, closing the first returns here without a question; closing the second
    // finds no other frame and falls through to SaveModified.
    if (other != nullptr && other != frame && !other->IsClosing())
      return true;
  }
  return SaveModified();
}

bool Document::DoSave(const QString& path, bool replace) {
  QString name = path;
  // Noted before the dialog fills the name, since a failed write removes only a file that was
  // chosen here.
  const bool asked = name.isEmpty();
  if (asked) {
    FileDialogRequest request;
    request.open = false;
    request.title = Resources().String(replace ? kStrSaveFile : kStrSaveFileCopy);
    request.file_name = path_.isEmpty() ? title_ : path_;
    auto chosen = Dialogs().FileDialog(nullptr, request);
    if (!chosen)
      return false;
    name = chosen->path;
  }
  if (!OnSaveDocument(name)) {
    // A file that the dialog named and that could not be written completely is
    // removed rather than left behind as if it were whole.
    if (asked)
      QFile::remove(name);
    return false;
  }
  if (replace) {
    SetPathName(name);
    SetModifiedFlag(false);
  }
  return true;
}

bool Document::DoFileSave() {
  // isWritable is also false for a file that no longer exists, so a deleted file leads to the
  // dialog just as a read-only one does.
  if (path_.isEmpty() || !QFileInfo(path_).isWritable())
    return DoSave({});
  return DoSave(path_);
}

void Document::OnFileClose() {
  if (!SaveModified())
    return;
  OnCloseDocument();
}

void Document::OnFileSave() {
  DoFileSave();
}

void Document::OnFileSaveAs() {
  DoSave({});
}

bool Document::OnCmdMsg(UINT id, CommandUpdate* update) {
  static const auto map = CommandMap<Document>()
                              .On(ID_FILE_CLOSE, &Document::OnFileClose)
                              .On(ID_FILE_SAVE, &Document::OnFileSave)
                              .On(ID_FILE_SAVE_AS, &Document::OnFileSaveAs);
  return map.Dispatch(*this, id, update);
}

bool Document::RouteCommand(UINT id, CommandUpdate* update) {
  if (OnCmdMsg(id, update))
    return true;
  return template_ != nullptr && template_->OnCmdMsg(id, update);
}

void Document::UpdateFrameTitles() {
  for (View* view : views_) {
    if (ChildFrame* frame = view->GetParentFrame())
      frame->OnUpdateFrameTitle();
  }
}

}  // namespace ui
