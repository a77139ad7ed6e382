// A view: the widget that shows a document inside a frame. It gets commands
// first, before its document.
#pragma once

#include <QWidget>

#include <optional>

#include "ui/framework/command_target.h"
#include "ui/framework/message_window.h"

class QPainter;
class QPrinter;

namespace ui {

class ChildFrame;
class Document;

// What one print run knows: the printer, the pages, and how it was started.
struct PrintInfo {
  QPrinter* printer = nullptr;
  int min_page = 1;
  int max_page = 1;
  int current_page = 1;
  bool direct = false;   // printed without the print dialog
  bool preview = false;  // painted for the print preview
};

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

  // Paints the view on the screen; printing and the preview paint through it
  // as well (IsPrinting() tells them apart).
  virtual void OnDraw(QPainter& painter);
  bool IsPrinting() const { return printing_; }

  // The view's handlers, then its document's.
  bool RouteCommand(UINT id, CommandUpdate* update) override;
  LRESULT WindowProc(const platform::Message& message) override;

 protected:
  // Printing, in the order of a print run. OnPreparePrinting decides whether
  // to print (by default the print dialog, unless printing directly); each
  // page is OnPrint, by default OnDraw.
  virtual bool OnPreparePrinting(PrintInfo& info);
  bool DoPreparePrinting(PrintInfo& info);
  virtual void OnBeginPrinting(QPainter& painter, PrintInfo& info);
  virtual void OnPrint(QPainter& painter, PrintInfo& info);
  virtual void OnEndPrinting(QPainter& painter, PrintInfo& info);
  // The print commands, for the views whose command maps take them.
  void OnFilePrint();
  void OnFilePrintDirect();
  void OnFilePrintPreview();

  void paintEvent(QPaintEvent* event) override;

 private:
  void Print(bool direct);
  // A print run on the application's printer, once OnPreparePrinting agrees;
  // nothing without an application or when the view declines.
  std::optional<PrintInfo> PreparePrintRun(bool direct, bool preview);
  void PrintPages(QPainter& painter, PrintInfo& info);

  friend class Document;
  Document* document_ = nullptr;
  bool printing_ = false;
};

}  // namespace ui
