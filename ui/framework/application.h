// The application object: the document templates, the main window, the
// profile with the recent-file list, and the application's commands (New,
// Open, the recent files, Exit). It is the last stop of every command route.
// One exists at a time; Instance() finds it.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "ui/framework/command_line.h"
#include "ui/framework/command_target.h"
#include "ui/framework/frame_window.h"
#include "ui/framework/profile.h"
#include "ui/framework/recent_file_list.h"

class QPrinter;

namespace ui {

class Document;
class MultiDocTemplate;

class Application : public CommandTarget {
 public:
  Application();
  ~Application() override;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  static Application* Instance();

  void AddDocTemplate(std::unique_ptr<MultiDocTemplate> doc_template);
  const std::vector<std::unique_ptr<MultiDocTemplate>>& DocTemplates() const { return templates_; }

  void SetMainWindow(FrameWindow* frame) { main_window_ = frame; }
  // Null once the main window is being destroyed.
  FrameWindow* MainWindow() const { return dynamic_cast<FrameWindow*>(main_window_.data()); }

  // Opens a file as a document; a file already open is only activated.
  // Null when it could not be opened.
  virtual Document* OpenDocumentFile(const QString& path);

  // Reads the profile's recent-file list with room for that many files. A
  // profile that cannot be read, or later written, is reported once in a
  // message box.
  void LoadStdProfileSettings(int recent_files);
  void AddToRecentFileList(const QString& path);
  RecentFileList& RecentFiles() { return recent_files_; }

  Profile& GetProfile() { return profile_; }
  int GetProfileInt(const QString& section, const QString& key, int fallback) const {
    return profile_.GetProfileInt(section, key, fallback);
  }
  QString GetProfileString(const QString& section, const QString& key,
                           const QString& fallback = {}) const {
    return profile_.GetProfileString(section, key, fallback);
  }
  bool WriteProfileInt(const QString& section, const QString& key, int value) {
    return profile_.WriteProfileInt(section, key, value);
  }
  bool WriteProfileString(const QString& section, const QString& key, const QString& value) {
    return profile_.WriteProfileString(section, key, value);
  }

  // Carries out the command line's shell command: opens the named file, or
  // makes the first, empty document. False when that failed.
  bool ProcessShellCommand(const CommandLineInfo& info);

  // The printer that print setup configures and every print run uses.
  QPrinter& Printer();

  // Puts every document through its save check; false when one refused.
  virtual bool SaveAllModified();
  // Closes every document of every template without asking.
  void CloseAllDocuments(bool end_session);

  bool OnCmdMsg(UINT id, CommandUpdate* update) override;

 protected:
  void OnFileNew();
  // Asks for a file and opens it; the program overrides it with its own dialog.
  virtual void OnFileOpen();
  void OnOpenRecentFile(UINT id);
  void OnUpdateRecentFileMenu(CommandUpdate& update);
  void OnAppExit();
  void OnFilePrintSetup();

 private:
  std::vector<std::unique_ptr<MultiDocTemplate>> templates_;
  // Held as a plain widget: a frame being destroyed is no longer a frame.
  QPointer<QWidget> main_window_;
  Profile profile_;
  RecentFileList recent_files_;
  std::unique_ptr<QPrinter> printer_;
};

}  // namespace ui
