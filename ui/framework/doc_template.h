// A multi-document template: which document, frame and view classes make up
// one kind of document, and the documents of that kind that are open. It
// opens and makes documents, each in a new child frame of the main frame's
// MDI area.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "ui/framework/command_target.h"

namespace ui {

class ChildFrame;
class Document;
class MdiFrameWindow;
class View;

class MultiDocTemplate : public CommandTarget {
 public:
  using DocumentFactory = std::function<std::unique_ptr<Document>()>;
  using FrameFactory = std::function<std::unique_ptr<ChildFrame>()>;
  using ViewFactory = std::function<std::unique_ptr<View>()>;

  MultiDocTemplate(UINT resource_id, DocumentFactory make_document, FrameFactory make_frame,
                   ViewFactory make_view);
  ~MultiDocTemplate() override;

  template <typename DocumentT, typename FrameT, typename ViewT>
  static std::unique_ptr<MultiDocTemplate> Create(UINT resource_id) {
    return std::make_unique<MultiDocTemplate>(
        resource_id, [] { return std::make_unique<DocumentT>(); },
        [] { return std::make_unique<FrameT>(); }, [] { return std::make_unique<ViewT>(); });
  }

  // The menu, icon and document strings of the template.
  UINT ResourceId() const { return resource_id_; }
  // The base of new documents' titles (the string resource's second field).
  QString DocumentName() const;

  // Opens the file in a new document, or makes a new empty document when the
  // path is empty. Null when the document could not be made or read (nothing
  // of it stays open).
  Document* OpenDocumentFile(const QString& path, bool make_visible = true);

  // The parts of OpenDocumentFile, for callers that build documents by hand.
  Document* CreateNewDocument();
  ChildFrame* CreateNewFrame(Document* document);
  void InitialUpdateFrame(ChildFrame* frame, Document* document, bool make_visible = true);
  void SetDefaultTitle(Document* document);

  std::vector<Document*> Documents() const;
  // The open document of that file, or null.
  Document* FindDocument(const QString& path) const;

  bool SaveAllModified();
  void CloseAllDocuments(bool end_session);

  // Where the frames go; by default the application's main window.
  void SetMdiFrame(MdiFrameWindow* frame);
  MdiFrameWindow* GetMdiFrame() const;

 private:
  friend class Document;
  void RemoveDocument(Document* document);
  void DiscardFrame(ChildFrame* frame);

  UINT resource_id_;
  DocumentFactory make_document_;
  FrameFactory make_frame_;
  ViewFactory make_view_;
  std::vector<std::unique_ptr<Document>> documents_;
  QPointer<QWidget> mdi_frame_;  // a frame being destroyed is no longer one
  int untitled_count_ = 0;
};

}  // namespace ui
