// A small program built only from the framework: an application, a main
// frame, a document template with a document, child frame and view class that
// log the commands and updates they receive.
#pragma once

#include <QFile>
#include <QPainter>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "fixture_resources.h"
#include "gui_test_util.h"
#include "ui/framework/application.h"
#include "ui/framework/child_frame.h"
#include "ui/framework/command_bars.h"
#include "ui/framework/command_map.h"
#include "ui/framework/doc_template.h"
#include "ui/framework/document.h"
#include "ui/framework/mdi_frame_window.h"
#include "ui/framework/view.h"

namespace ui::test {

// Commands that every layer handles, so the route shows who got them first.
constexpr UINT kAllLayers = 40001;        // view, document, child frame, main frame, application
// The ids are consecutive, so each layer claims the range from kAllLayers up to the last id it
// handles. For example 40003 is outside the document's range of 40001 to 40002 and falls to the
// child frame. A new id inserted between these widens the ranges of the layers above it.
constexpr UINT kFromDocument = 40002;     // document, child frame, main frame, application
constexpr UINT kFromChildFrame = 40003;   // child frame, main frame, application
constexpr UINT kFromMainFrame = 40004;    // main frame, application
constexpr UINT kFromApplication = 40005;  // application only
// Lies past the end of each layer's range, so no OnAny logs it.
constexpr UINT kNobody = 40006;

// One log shared by all layers and by each source file that includes this header. Entries pile up
// from test to test until a caller clears them, so a test that compares the whole log has to empty
// it first.
inline std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

class TestDocument : public Document {
 public:
  bool OnOpenDocument(const QString& path) override {
    // A missing file is refused before the base class sees the path, so the open fails without
    // touching the document through it.
    if (!QFile::exists(path))
      return false;
    return Document::OnOpenDocument(path);
  }
  bool OnSaveDocument(const QString& path) override {
    // Recorded before the outcome is decided, so failed saves are listed too.
    saved_to.push_back(path);
    // Leaves a truncated file behind and reports failure, like a save that broke off midway. A
    // successful save writes nothing to disk; only saved_to shows it.
    if (fail_save) {
      QFile partial(path);
      if (partial.open(QIODevice::WriteOnly))
        partial.write("half");
      return false;
    }
    return true;
  }
  // The document's own map gets the command first, and the base class only what the map does not
  // take. The map is static and built once, so it holds no document; Dispatch is given the one to
  // act on.
  bool OnCmdMsg(UINT id, CommandUpdate* update) override {
    static const auto map = CommandMap<TestDocument>()
                                .OnRange(kAllLayers, kFromDocument, &TestDocument::OnAny)
                                .On(res::ID_EDIT_UNDO, &TestDocument::OnUndo)
                                .OnUpdate(res::ID_EDIT_UNDO, &TestDocument::OnUpdateUndo);
    return map.Dispatch(*this, id, update) || Document::OnCmdMsg(id, update);
  }
  void OnAny(UINT id) { Log().push_back("document " + std::to_string(id) + " " + name()); }
  void OnUndo() { ++undo_calls; }
  void OnUpdateUndo(CommandUpdate& update) {
    update.Enable(can_undo);
    // With undo_count at 3 the text is "Undo (3)", then a tab and the key's name, which menus show
    // in a column of its own.
    update.SetText(QStringLiteral("Undo (%1)\tCtrl+Z").arg(undo_count));
  }
  std::string name() const { return GetTitle().toStdString(); }

  bool can_undo = false;
  int undo_count = 0;
  int undo_calls = 0;
  bool fail_save = false;
  std::vector<QString> saved_to;
};

class TestView : public View {
 public:
  struct Update {
    View* sender;
    LPARAM hint;
  };
  void OnInitialUpdate() override {
    ++initial_updates;
    View::OnInitialUpdate();
  }
  void OnUpdate(View* sender, LPARAM hint, const void* hint_object) override {
    updates.push_back({sender, hint});
    View::OnUpdate(sender, hint, hint_object);
  }
  // The range starts and ends at 40001, the one logged id the view takes; the others go on to the
  // layers behind it. The print handlers are inherited from View, and these entries are what ties
  // the commands to them.
  bool OnCmdMsg(UINT id, CommandUpdate* update) override {
    static const auto map = CommandMap<TestView>()
                                .OnRange(kAllLayers, kAllLayers, &TestView::OnAny)
                                .On(res::ID_FILE_PRINT, &TestView::OnFilePrint)
                                .On(res::ID_FILE_PRINT_DIRECT, &TestView::OnFilePrintDirect)
                                .On(res::ID_FILE_PRINT_PREVIEW, &TestView::OnFilePrintPreview);
    return map.Dispatch(*this, id, update) || View::OnCmdMsg(id, update);
  }
  void OnDraw(QPainter& painter) override {
    // Screen painting also comes through here and is ignored. The resolution is read from the
    // device being painted on, so it shows whether a page was really drawn for the printer.
    if (IsPrinting())
      printed_dpi.push_back(painter.device()->logicalDpiX());
  }
  void OnAny(UINT id) { Log().push_back("view " + std::to_string(id)); }

  int initial_updates = 0;
  std::vector<Update> updates;
  std::vector<int> printed_dpi;  // one entry per printed page
};

class TestChildFrame : public ChildFrame {
 public:
  bool OnCmdMsg(UINT id, CommandUpdate* update) override {
    static const auto map =
        CommandMap<TestChildFrame>().OnRange(kAllLayers, kFromChildFrame, &TestChildFrame::OnAny);
    return map.Dispatch(*this, id, update) || ChildFrame::OnCmdMsg(id, update);
  }
  void OnAny(UINT id) { Log().push_back("child frame " + std::to_string(id)); }
};

class TestMainFrame : public MdiFrameWindow {
 public:
  TestMainFrame() {
    LoadFrame(res::IDR_MAINFRAME);
    Bars().AddToolBar(res::IDR_MAINFRAME, QStringLiteral("Standard"));
    static constexpr UINT kIndicators[] = {res::ID_SEPARATOR, 59142, 59143, 59144, 59145};
    CreateStatusBar(kIndicators);
  }
  bool OnCmdMsg(UINT id, CommandUpdate* update) override {
    static const auto map =
        CommandMap<TestMainFrame>().OnRange(kAllLayers, kFromMainFrame, &TestMainFrame::OnAny);
    return map.Dispatch(*this, id, update) || MdiFrameWindow::OnCmdMsg(id, update);
  }
  void OnAny(UINT id) { Log().push_back("main frame " + std::to_string(id)); }
};

class TestApplication : public Application {
 public:
  TestApplication() {
    // Each test starts with an empty recent-file list.
    GetProfile().RemoveProfileEntry(QStringLiteral("Recent File List"));
    // Has to follow the removal above, or the files remembered from an earlier test would be
    // loaded into the list.
    LoadStdProfileSettings(static_cast<int>(res::kRecentFileCount));
    AddDocTemplate(
        MultiDocTemplate::Create<TestDocument, TestChildFrame, TestView>(res::IDR_QVVIEWTYPE));
    frame = std::make_unique<TestMainFrame>();
    SetMainWindow(frame.get());
    frame->resize(800, 600);
    frame->show();
  }
  // Documents are closed while their frames and views still exist, and the main frame goes before
  // the base application is torn down. A test may already have reset the frame; resetting it again
  // does nothing.
  ~TestApplication() override {
    CloseAllDocuments(true);
    frame.reset();
  }
  bool OnCmdMsg(UINT id, CommandUpdate* update) override {
    static const auto map = CommandMap<TestApplication>().OnRange(kAllLayers, kFromApplication,
                                                                  &TestApplication::OnAny);
    return map.Dispatch(*this, id, update) || Application::OnCmdMsg(id, update);
  }
  void OnAny(UINT id) { Log().push_back("application " + std::to_string(id)); }

  MultiDocTemplate& Template() { return *DocTemplates().front(); }
  // The empty path asks for a new, untitled document. The cast holds because the template
  // registered in the constructor creates TestDocument objects; the pointer is not owned by the
  // caller and dies when the document closes.
  TestDocument* NewDocument() {
    return static_cast<TestDocument*>(Template().OpenDocumentFile({}));
  }

  std::unique_ptr<TestMainFrame> frame;
};

// The document must have been made by the test template, as the cast is unchecked. An index past
// the last view throws from at().
inline TestView* ViewOf(Document* doc, size_t index = 0) {
  return static_cast<TestView*>(doc->Views().at(index));
}

}  // namespace ui::test
