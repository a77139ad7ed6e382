// A view: the widget that shows a document inside a frame. It gets commands
// first, before its document.
#pragma once

#include <QWidget>

#include "ui/framework/command_target.h"
#include "ui/framework/message_window.h"

namespace ui {

class ChildFrame;
class Document;

class View : public QWidget, public MessageWindow, public CommandTarget {
 public:
  explicit View(QWidget* parent = nullptr);
  ~View() override;

  Document* GetDocument() const { return document_; }
  // The child frame that holds the view, or null.
  ChildFrame* GetParentFrame() const;

  // Called once when the frame first shows the view; by default an update.
  virtual void OnInitialUpdate();
  // The document changed; the hint says what. By default a repaint.
  virtual void OnUpdate(View* sender, LPARAM hint, const void* hint_object);
  // The view became (or stopped being) the active one of its frame window.
  virtual void OnActivateView(bool activate, View* activated, View* deactivated);

  // The view's handlers, then its document's.
  bool RouteCommand(UINT id, CommandUpdate* update) override;
  LRESULT WindowProc(const platform::Message& message) override;

 private:
  friend class Document;
  Document* document_ = nullptr;
};

}  // namespace ui
