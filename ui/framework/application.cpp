/*
 * Opens documents through the registered templates, carries out the application-level commands and
 * keeps the recent-file list in step with the profile. Commands enter at OnCmdMsg, whose table
 * leads to the handlers below. Opening from the dialog, the recent files or the command line meets
 * in OpenDocumentFile, while New goes straight to the first template. Templates must be added
 * before anything can be opened, and LoadStdProfileSettings must run before recent files are
 * recorded.
 */
#include "ui/framework/application.h"

#include <QPrinter>

#include "ui/framework/child_frame.h"
#include "ui/framework/command_map.h"
#include "ui/framework/dialog_service.h"
#include "ui/framework/doc_template.h"
#include "ui/framework/document.h"
#include "ui/framework/frame_window.h"
#include "ui/framework/framework_ids.h"
#include "ui/framework/resource_tables.h"
#include "ui/framework/view.h"

namespace ui {
namespace {

Application* current_application = nullptr;

}  // namespace

Application::Application() : recent_files_(0) {
  current_application = this;
  // The profile reports its problems through this callback, which captures nothing and so does not
  // depend on this object's lifetime.
  profile_.SetProblemReport(
      [](const QString& text) { AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION); });
}

Application::~Application() {
  printer_.reset();
  // Cleared only if it still points here, so that another instance registered since then stays
  // reachable.
  if (current_application == this)
    current_application = nullptr;
}

Application* Application::Instance() {
  return current_application;
}

// Order matters: the first template added serves New and every file that is not open yet.
void Application::AddDocTemplate(std::unique_ptr<MultiDocTemplate> doc_template) {
  templates_.push_back(std::move(doc_template));
}

Document* Application::OpenDocumentFile(const QString& path) {
  // All templates are searched before anything is opened, so a file held by a later template is
  // not opened a second time by the first.
  for (const auto& doc_template : templates_) {
    if (Document* open = doc_template->FindDocument(path)) {
      if (View* view = open->GetFirstView()) {
        if (ChildFrame* frame = view->GetParentFrame())
          frame->MDIActivate();
      }
      // Returned even when it has no view or frame to bring forward.
      return open;
    }
  }
  if (templates_.empty())
    return nullptr;
  return templates_.front()->OpenDocumentFile(path);
}

void Application::LoadStdProfileSettings(int recent_files) {
  profile_.CheckReadable();
  // The list gets its room before it is read; whatever the previous list object held is dropped.
  recent_files_ = RecentFileList(recent_files);
  recent_files_.ReadList(profile_);
}

void Application::AddToRecentFileList(const QString& path) {
  // The constructor makes the list with size 0, so until the profile settings are loaded this
  // changes neither list nor profile.
  if (recent_files_.Size() == 0)
    return;
  recent_files_.Add(path);
  recent_files_.WriteList(profile_);
}

bool Application::ProcessShellCommand(const CommandLineInfo& info) {
  switch (info.shell_command) {
    case CommandLineInfo::Shell::kFileNew:
      if (templates_.empty())
        return false;
      // An empty path asks the template for a new document.
      return templates_.front()->OpenDocumentFile({}) != nullptr;
    case CommandLineInfo::Shell::kFileOpen:
      return OpenDocumentFile(info.file_name) != nullptr;
    case CommandLineInfo::Shell::kNothing:
      return true;
  }
  return false;
}

bool Application::SaveAllModified() {
  for (const auto& doc_template : templates_) {
    // The first refusal ends the round: later templates are not asked, and what was already saved
    // stays saved.
    if (!doc_template->SaveAllModified())
      return false;
  }
  return true;
}

void Application::CloseAllDocuments(bool end_session) {
  for (const auto& doc_template : templates_)
    doc_template->CloseAllDocuments(end_session);
}

bool Application::OnCmdMsg(UINT id, CommandUpdate* update) {
  // Built on the first call and then shared, so it holds member pointers and takes the object at
  // dispatch. OnFileOpen is virtual, so a subclass's override is reached through it.
  static const auto map =
      CommandMap<Application>()
          .On(ID_FILE_NEW, &Application::OnFileNew)
          .On(ID_FILE_OPEN, &Application::OnFileOpen)
          .OnRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, &Application::OnOpenRecentFile)
          .OnUpdateRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, &Application::OnUpdateRecentFileMenu)
          .On(ID_APP_EXIT, &Application::OnAppExit)
          .On(ID_FILE_PRINT_SETUP, &Application::OnFilePrintSetup);
  return map.Dispatch(*this, id, update);
}

void Application::OnFileNew() {
  if (!templates_.empty())
    templates_.front()->OpenDocumentFile({});
}

void Application::OnFileOpen() {
  FileDialogRequest request;
  request.open = true;
  auto chosen = Dialogs().FileDialog(MainWindow(), request);
  if (chosen)
    OpenDocumentFile(chosen->path);
}

void Application::OnOpenRecentFile(UINT id) {
  // Menu slots are numbered from the first id: ID_FILE_MRU_FILE1 + 2 is entry 2, the third file.
  const int index = static_cast<int>(id - ID_FILE_MRU_FILE1);
  const QString path = recent_files_.At(index);
  if (path.isEmpty())
    return;
  // A file that can no longer be opened leaves the list.
  if (OpenDocumentFile(path) == nullptr) {
    recent_files_.Remove(index);
    recent_files_.WriteList(profile_);
  }
}

void Application::OnUpdateRecentFileMenu(CommandUpdate& update) {
  const int index = static_cast<int>(update.Id() - ID_FILE_MRU_FILE1);
  // With two files, slots 0 and 1 show them and the rest are hidden; with none, slot 0 shows a
  // disabled placeholder.
  if (index < recent_files_.Count()) {
    update.SetText(recent_files_.MenuText(index));
    update.Show(true);
    update.Enable(true);
  } else if (index == 0) {
    // An empty list still shows where the files will be.
    update.SetText(Resources().String(kStrRecentFileEmpty));
    update.Show(true);
    update.Enable(false);
  } else {
    update.Show(false);
    update.Enable(false);
  }
}

// Made on first use and kept until the application is destroyed, so the choices made in print
// setup are still there for later callers.
QPrinter& Application::Printer() {
  if (!printer_)
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *printer_;
}

void Application::OnFilePrintSetup() {
  Dialogs().PageSetupDialog(MainWindow(), Printer());
}

// Only asks the main frame to close; its close event can still refuse, and then the program goes
// on.
void Application::OnAppExit() {
  if (FrameWindow* frame = MainWindow())
    frame->close();
}

}  // namespace ui
