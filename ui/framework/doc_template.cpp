/*
 * Makes documents together with their frames and views, and owns the documents in documents_ until
 * RemoveDocument takes them out. OpenDocumentFile runs the whole sequence: document, then frame
 * and view, then loading or initialising, and only then the first update and showing. A failed
 * step undoes the earlier ones. Frames belong to the main window's MDI area, so a main window must
 * exist before a document can be opened.
 */
#include "ui/framework/doc_template.h"

#include <QFileInfo>
#include <algorithm>

#include "ui/framework/application.h"
#include "ui/framework/child_frame.h"
#include "ui/framework/document.h"
#include "ui/framework/framework_ids.h"
#include "ui/framework/mdi_frame_window.h"
#include "ui/framework/resource_tables.h"
#include "ui/framework/view.h"

namespace ui {

MultiDocTemplate::MultiDocTemplate(UINT resource_id, DocumentFactory make_document,
                                   FrameFactory make_frame, ViewFactory make_view)
    : resource_id_(resource_id),
      make_document_(std::move(make_document)),
      make_frame_(std::move(make_frame)),
      make_view_(std::move(make_view)) {}

// The back pointers are cleared before the member list is destroyed, so no document is left
// pointing at a template that is going away.
MultiDocTemplate::~MultiDocTemplate() {
  // Documents still open at exit go without asking; their frames are gone or
  // going with the main window.
  for (auto& doc : documents_)
    doc->template_ = nullptr;
}

QString MultiDocTemplate::DocumentName() const {
  // Fields are counted from 0, so "a\nb\nc" gives "b"; a missing or empty second field falls back
  // to the untitled string.
  const QString name = Resources().String(resource_id_).section(QLatin1Char('\n'), 1, 1);
  return name.isEmpty() ? Resources().String(kStrUntitled) : name;
}

void MultiDocTemplate::SetMdiFrame(MdiFrameWindow* frame) {
  mdi_frame_ = frame;
}

MdiFrameWindow* MultiDocTemplate::GetMdiFrame() const {
  // The guarded pointer turns null when the frame set here is destroyed, and the lookup then falls
  // back to the application's main window. The result is null when that window is of another kind.
  if (mdi_frame_)
    return dynamic_cast<MdiFrameWindow*>(mdi_frame_.data());
  auto* app = Application::Instance();
  return app != nullptr ? dynamic_cast<MdiFrameWindow*>(app->MainWindow()) : nullptr;
}

Document* MultiDocTemplate::CreateNewDocument() {
  auto doc = make_document_();
  if (!doc)
    return nullptr;
  doc->template_ = this;
  documents_.push_back(std::move(doc));
  // The pointer stays good when the vector grows, since only the owning pointers move, not the
  // documents.
  return documents_.back().get();
}

ChildFrame* MultiDocTemplate::CreateNewFrame(Document* document) {
  MdiFrameWindow* main = GetMdiFrame();
  if (main == nullptr)
    return nullptr;
  auto frame = make_frame_();
  auto view = make_view_();
  // If just one of the two was made, its owning pointer destroys it on return.
  if (!frame || !view)
    return nullptr;
  // The view is attached while it is still owned here, because release() below gives the pointer
  // away. Without a document the frame gets an unattached view.
  if (document != nullptr)
    document->AddView(view.get());
  // The frame owns the view, and the MDI area owns the frame.
  frame->SetView(view.release());
  return main->AddChildFrame(std::move(frame));
}

void MultiDocTemplate::InitialUpdateFrame(ChildFrame* frame, Document* document,
                                          bool make_visible) {
  if (frame == nullptr)
    return;
  // The view gets its initial update and the frame its title before the frame is shown.
  if (View* view = frame->GetActiveView())
    view->OnInitialUpdate();
  frame->OnUpdateFrameTitle();
  if (make_visible) {
    frame->show();
    frame->MDIActivate();
  }
  (void)document;
  if (MdiFrameWindow* main = frame->GetMDIFrame())
    main->RequestCommandUpdate();
}

void MultiDocTemplate::SetDefaultTitle(Document* document) {
  // The counter is raised first, so the first title ends in 1. A number is used up even if
  // OnNewDocument then fails.
  document->SetTitle(DocumentName() + QString::number(++untitled_count_));
}

Document* MultiDocTemplate::OpenDocumentFile(const QString& path, bool make_visible) {
  Document* doc = CreateNewDocument();
  if (doc == nullptr)
    return nullptr;
  ChildFrame* frame = CreateNewFrame(doc);
  if (frame == nullptr) {
    RemoveDocument(doc);
    return nullptr;
  }
  bool ok;
  if (path.isEmpty()) {
    SetDefaultTitle(doc);
    ok = doc->OnNewDocument();
  } else {
    ok = doc->OnOpenDocument(path);
    if (ok)
      doc->SetPathName(path);
  }
  // The document may have closed itself while opening.
  const bool still_open =
      std::any_of(documents_.begin(), documents_.end(),
                  [doc](const std::unique_ptr<Document>& d) { return d.get() == doc; });
  // This test must precede the failure branch, which still uses both the frame and the document.
  if (!still_open)
    return nullptr;
  if (!ok) {
    // The frame goes first, while the document its view was attached to still exists.
    DiscardFrame(frame);
    RemoveDocument(doc);
    return nullptr;
  }
  InitialUpdateFrame(frame, doc, make_visible);
  return doc;
}

// A separate list, so that callers can loop over it while closing documents erases entries from
// documents_.
std::vector<Document*> MultiDocTemplate::Documents() const {
  std::vector<Document*> docs;
  for (const auto& doc : documents_)
    docs.push_back(doc.get());
  return docs;
}

Document* MultiDocTemplate::FindDocument(const QString& path) const {
  if (path.isEmpty())
    return nullptr;
  // A relative path is completed from the current directory, then compared as exact text with the
  // stored path.
  const QString wanted = QFileInfo(path).absoluteFilePath();
  for (const auto& doc : documents_) {
    if (!doc->IsClosing() && doc->GetPathName() == wanted)
      return doc.get();
  }
  return nullptr;
}

bool MultiDocTemplate::SaveAllModified() {
  // The first document that answers false ends the pass; those before it have already been dealt
  // with.
  for (Document* doc : Documents()) {
    if (!doc->SaveModified())
      return false;
  }
  return true;
}

void MultiDocTemplate::CloseAllDocuments(bool) {
  for (Document* doc : Documents()) {
    // A document already closing is skipped, so its closing is not started a second time.
    if (!doc->IsClosing())
      doc->OnCloseDocument();
  }
}

void MultiDocTemplate::RemoveDocument(Document* document) {
  auto it = std::find_if(documents_.begin(), documents_.end(),
                         [document](const auto& d) { return d.get() == document; });
  // A document that is not in the list is ignored.
  if (it == documents_.end())
    return;
  // Take it out of the list first, so that its destructor sees a consistent list.
  std::unique_ptr<Document> doomed = std::move(*it);
  documents_.erase(it);
  doomed.reset();
  if (MdiFrameWindow* main = GetMdiFrame())
    main->RequestCommandUpdate();
}

void MultiDocTemplate::DiscardFrame(ChildFrame* frame) {
  // The view is detached before the frame is told to close.
  frame->DetachView();
  frame->CloseForDocument();
}

}  // namespace ui
