// The application object of Orvex: one instance at a time on a desktop, the
// application-wide settings and records other windows share, the one image
// document template, the main frame, and the application's own commands
// (About, Help, Open, Print Setup, Close All, the sample pictures, the
// multi-page TIFF and animated GIF samples, download by URL, the test pattern).
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "app/app_imaging_host.h"
#include "app/app_settings.h"
#include "app/program_windows.h"
#include "app/single_instance.h"
#include "imaging/widgets/start_page.h"
#include "ui/framework/application.h"
#include "ui/framework/view.h"

class CMainFrame;
class CameraLibrary;
class QPrinter;
class CxImage;
class ImageDocument;

namespace ui {
class ChildFrame;
class Document;
class LocalRequestServer;
class View;
}  // namespace ui

class CQvViewApp : public ui::Application {
 public:
  // The classes of the image document template: main() hands in the image
  // document and view over the command tables it filled
  // (app::ImageDocumentClasses); tests hand in their own.
  struct DocumentClasses {
    std::function<std::unique_ptr<ui::Document>()> make_document;
    std::function<std::unique_ptr<ui::ChildFrame>()> make_frame;
    std::function<std::unique_ptr<ui::View>()> make_view;
  };

  CQvViewApp();
  ~CQvViewApp() override;

  static CQvViewApp* Instance();

  // Seams set before InitInstance: the document classes, the camera library,
  // the makers of other parts' windows, the start-page list.
  void SetDocumentClasses(DocumentClasses classes) { document_classes_ = std::move(classes); }
  void SetCameraLibrary(std::unique_ptr<CameraLibrary> cameras);
  ProgramWindows& Windows() { return windows_; }
  void SetStartPageList(std::unique_ptr<StartPageList> list) { start_page_list_ = std::move(list); }
  StartPageList& StartPage() { return *start_page_list_; }
  // What the image documents and views are given of the application.
  imaging::ImagingHost& DocumentHost() { return document_host_; }

  // The command line with Orvex's own options (--simulate-camera).
  static ui::CommandLineInfo ReadCommandLine(const QStringList& arguments);

  // Starts the program with the command-line arguments (without the program's
  // name). False when it must end (another instance runs, no document classes
  // were given, the main frame could not be made, the first document could not
  // be made). When another Orvex runs, the files named go to it, and this one
  // ends quietly; only when it cannot be reached does this one say that it
  // runs.
  bool InitInstance(const QStringList& arguments);
  // Whether InitInstance ended because the running Orvex took over.
  bool HandedToRunningInstance() const { return handed_over_; }
  // What a later start handed over: the files open, and the main window comes
  // to the front (only that, without files).
  void OnFilesHandedOver(const QStringList& files);

  CMainFrame* MainFrame() const;
  // Whether the command line asked for the splash window ("/nosplash" not given).
  bool ShowSplash() const { return show_splash_; }

  // The records other windows share.
  int ImageTitleCounter = 1;
  int AppClosingFlag = 0;
  app::AppSettings& Settings() { return settings_; }
  CXTEXTINFO& TextToolSettings() { return settings_.TextToolSettings; }
  int& JpegQuality() { return settings_.JpegQuality; }
  int& bShowScaleLine() { return settings_.bShowScaleLine; }
  QString& DefaultSavePath() { return settings_.DefaultSavePath; }

  // The file dialog of every image file: the chosen path in file_name, and the
  // format of the chosen filter in *format when given. True on OK.
  bool AskImageFileName(QString& file_name, UINT title_id, DWORD flags, bool open, int* format);
  // The file-type functions of the dialogs (see image_file_types.h).
  static int FilterIndexOfType(int format, bool open);
  static int TypeOfFilterIndex(int index, bool open);
  static QString GetTypeExtensions(int format);
  static QString GetTypeDescription(int format);
  static bool CanSaveType(int format);
  static QString BuildFileFilter(bool open);
  static int ImageTypeFromFileName(const char* file_name);

  // A new, empty document through the template with the picture (which it
  // then owns), titled, its views and the status bar refreshed. Null when no
  // document could be made.
  ImageDocument* OpenImageDocument(std::unique_ptr<CxImage> image, const QString& title);
  // The next "<format> %d" title with ImageTitleCounter, counting up.
  QString NextTitle(const char* format);

  // Opens downloaded bytes as documents by the address's extension; false
  // (after saying why) when no document was opened.
  bool OpenDownloadedFile(const DownloadedFile& file);

  // The printer settings of Print Setup, used when documents print.
  QPrinter& Printer();

  bool SaveAllModified() override;
  bool OnCmdMsg(UINT id, ui::CommandUpdate* update) override;

  // The manual: beside the program (as it is built), else where the
  // installation puts it (share/doc/orvex beside bin/). Empty when neither
  // holds it.
  static QString FindHelpFile(const QString& program_folder);
  // Opens the manual found from that folder with the desktop's viewer; says
  // so when there is none or it would not open.
  void OpenHelpFrom(const QString& program_folder);

  // Command handlers, reachable from tests.
  void OnAppAbout();
  void OnHelp();
  void OnFileOpen() override;
  void OnFilePrintSetup();
  void OnCloseAll();
  void OnLoadResource(UINT id);
  void OnSaveMultipageTiff();
  void OnSaveAnimatedGif();
  void OnDownloadFromUrl();
  void OnCreateFromArray();

 private:
  void OnUpdateDownloadFromUrl(ui::CommandUpdate& update);
  void ListenForLaterStarts();
  void BringToFront();

  SingleInstance single_instance_;
  bool handed_over_ = false;
  // Later starts' requests; their files wait in pending_files_ while this
  // start is still under way.
  std::unique_ptr<ui::LocalRequestServer> later_starts_;
  bool started_ = false;
  std::optional<QStringList> pending_files_;
  bool show_splash_ = true;
  DocumentClasses document_classes_;
  std::unique_ptr<CameraLibrary> cameras_;
  ProgramWindows windows_;
  std::unique_ptr<StartPageList> start_page_list_;
  app::AppSettings settings_;
  AppImagingHost document_host_{*this};
  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<CMainFrame> main_frame_;
};
