// A document: the data behind one or more views, with its title, path and
// modified flag, created and owned by its template.
//
// Closing: the last view's frame asks CanCloseFrame (SaveModified: ask to save
// a modified document), then OnCloseDocument closes the other frames and the
// template deletes the document.
#pragma once

#include <QString>
#include <vector>

#include "ui/framework/command_target.h"

namespace ui {

class ChildFrame;
class MultiDocTemplate;
class View;

class Document : public CommandTarget {
 public:
  Document();
  ~Document() override;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  const QString& GetTitle() const { return title_; }
  virtual void SetTitle(const QString& title);
  const QString& GetPathName() const { return path_; }
  // Sets the path and the title (the file's name); with add_to_mru the file
  // also goes to the top of the recent-file list.
  virtual void SetPathName(const QString& path, bool add_to_mru = true);

  bool IsModified() const { return modified_; }
  void SetModifiedFlag(bool modified = true) { modified_ = modified; }

  MultiDocTemplate* GetDocTemplate() const { return template_; }

  const std::vector<View*>& Views() const { return views_; }
  View* GetFirstView() const { return views_.empty() ? nullptr : views_.front(); }
  void AddView(View* view);
  void RemoveView(View* view);

  // Tells every view but the sender that the document changed; the hint says
  // what changed.
  void UpdateAllViews(View* sender, LPARAM hint = 0, const void* hint_object = nullptr);

  // Overridables of the document's life.
  virtual bool OnNewDocument();
  virtual bool OnOpenDocument(const QString& path);
  virtual bool OnSaveDocument(const QString& path);
  virtual void OnCloseDocument();
  virtual void DeleteContents() {}
  // True when the document may be closed: asks to save a modified document.
  virtual bool SaveModified();
  // True when the frame may close: only closing the last frame asks.
  virtual bool CanCloseFrame(ChildFrame* frame);
  // Saves to the path, or asks for one when it is empty; with replace the
  // document takes the new path.
  virtual bool DoSave(const QString& path, bool replace = true);
  bool DoFileSave();

  bool IsClosing() const { return closing_; }

  bool OnCmdMsg(UINT id, CommandUpdate* update) override;
  // The document's handlers, then its template's.
  bool RouteCommand(UINT id, CommandUpdate* update) override;

 protected:
  void OnFileClose();
  void OnFileSave();
  void OnFileSaveAs();

 private:
  friend class MultiDocTemplate;
  void UpdateFrameTitles();

  MultiDocTemplate* template_ = nullptr;
  QString title_;
  QString path_;
  bool modified_ = false;
  bool closing_ = false;
  std::vector<View*> views_;
};

}  // namespace ui
