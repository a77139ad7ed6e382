// A started Orvex in the test process: the application object with the real
// main frame, scripted dialogs and a fake camera library.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QPalette>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/camera_start.h"
#include "app/image_document_classes.h"
#include "app/main_frame.h"
#include "app/qvview_app.h"
#include "imagekit/ximage.h"
#include "imaging/widgets/image_document.h"
#include "tests/ui/gui_test_util.h"
#include "ui/framework/doc_template.h"
#include "ui/framework/document.h"
#include "ui/framework/scripted_dialog_service.h"

namespace app::test {

using ui::test::Pump;
using ui::test::PumpUntil;

// A window of one colour, shown at a place on the screen: something to capture.
class ColouredWindow : public QWidget {
 public:
  ColouredWindow(QColor colour, QRect geometry) {
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colour);
    setPalette(palette);
    setGeometry(geometry);
    show();
    Pump();
  }
};

// Answers the identity calls with a chosen id and records what it was asked.
class FakeCameraLibrary : public CameraLibrary {
 public:
  struct State {
    int id = -1;
    int reflashes = 0;
    std::vector<int> set_calls;
  };
  explicit FakeCameraLibrary(std::shared_ptr<State> state) : state_(std::move(state)) {}
  int ReflashCamera() override {
    ++state_->reflashes;
    return 1;
  }
  CameraIdInfo GetCameraID() override { return {0, state_->id, "Fake"}; }
  int SetCamera(int id) override {
    state_->set_calls.push_back(id);
    state_->id = id;
    return 1;
  }

 private:
  std::shared_ptr<State> state_;
};

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto service = std::make_unique<ui::ScriptedDialogService>();
    dialogs = service.get();
    scope = std::make_unique<ui::ScopedDialogService>(std::move(service));
  }

  void TearDown() override {
    app.reset();
    Pump();
    scope.reset();
  }

  // Starts the program as main() does; the posted camera start runs too.
  // Without the splash window, unless a test asks for it.
  void Start(const QStringList& arguments = {}) {
    app = std::make_unique<CQvViewApp>();
    app->SetDocumentClasses(DocumentClasses());
    app->SetCameraLibrary(std::make_unique<FakeCameraLibrary>(cameras));
    ConfigureWindows(app->Windows());
    QStringList command_line = arguments;
    if (!with_splash)
      command_line.prepend(QStringLiteral("/nosplash"));
    ASSERT_TRUE(app->InitInstance(command_line));
    Pump();
  }
  virtual void ConfigureWindows(ProgramWindows&) {}
  // The program's image document classes over this test's command tables.
  virtual CQvViewApp::DocumentClasses DocumentClasses() {
    return app::ImageDocumentClasses(app->DocumentHost(), tables);
  }

  // Closes the main frame as the user would, then ends the application.
  void Restart(const QStringList& arguments = {}) {
    frame()->close();
    Pump();
    app.reset();
    Pump();
    Start(arguments);
  }

  CMainFrame* frame() const { return app->MainFrame(); }
  ui::MultiDocTemplate& doc_template() const { return *app->DocTemplates().front(); }
  std::vector<ui::Document*> documents() const { return doc_template().Documents(); }
  ImageDocument* image_document(ui::Document* document) const { return AsImageDocument(document); }
  ui::Document* last_document() const { return documents().back(); }
  QStringList MessageTexts() const { return dialogs->MessageTexts(); }

  bool with_splash = false;
  ui::ScriptedDialogService* dialogs = nullptr;
  std::unique_ptr<ui::ScopedDialogService> scope;
  std::shared_ptr<FakeCameraLibrary::State> cameras = std::make_shared<FakeCameraLibrary::State>();
  // The image commands' tables the documents use; tests fill them before Start.
  std::shared_ptr<imaging::DocumentTables> tables = std::make_shared<imaging::DocumentTables>();
  std::unique_ptr<CQvViewApp> app;
};

}  // namespace app::test
