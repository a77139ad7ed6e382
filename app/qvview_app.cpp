/*
 * Carries the program from start to end: it claims the single instance or passes its files to the
 * one that runs, builds the frame and the start page, then opens pictures and answers program-wide
 * commands. InitInstance fixes the order, because later steps use what earlier ones made. Pictures
 * made in memory (samples, downloads, the test pattern) meet in OpenImageDocument, while files on
 * disk go through OpenDocumentFile. Files from later starts arrive over a local socket and wait
 * until started_ is set. The title counter, the settings and the window makers are shared through
 * this object.
 */
#include "app/qvview_app.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QTimer>
#include <QUrl>
#include <array>

#include "app/about_dialog.h"
#include "app/camera_start.h"
#include "app/main_frame.h"
#include "app/measure_hooks.h"
#include "app/program_style.h"
#include "app/running_instance.h"
#include "app/sample_images.h"
#include "app/splash_screen_wnd.h"
#include "imagekit/ximage.h"
#include "imaging/widgets/image_document.h"
#include "imaging/widgets/image_file_types.h"
#include "measure/qv_measure.h"
#include "ui/framework/child_frame.h"
#include "ui/framework/command_map.h"
#include "ui/framework/dialog_service.h"
#include "ui/framework/doc_template.h"
#include "ui/framework/document.h"
#include "ui/framework/local_request_server.h"
#include "ui/framework/resource_tables.h"
#include "ui/framework/view.h"
#include "ui/resources/program_resources.h"
#include "ui/resources/resource_ids.h"
#include "ui/resources/string_table.h"

namespace {

constexpr UINT kStrRunning = 1257;
constexpr UINT kStrHelpFile = 1241;
constexpr UINT kStrHelpFailed = 61460;

// Command ids as the menus send them. OnCmdMsg maps 32780 to 32783 as one range, so an id added
// between ID_LOAD_JPEG and ID_LOAD_PNG would also reach OnLoadResource.
constexpr UINT ID_HELP_FILE = 32975;
constexpr UINT ID_CLOSE_ALL = 32791;
constexpr UINT ID_LOAD_BITMAP = 32773;
constexpr UINT ID_LOAD_JPEG = 32780;
constexpr UINT ID_LOAD_ICON = 32781;
constexpr UINT ID_LOAD_GIF = 32782;
constexpr UINT ID_LOAD_PNG = 32783;
constexpr UINT ID_LOAD_TIF = 32790;
constexpr UINT ID_SAVE_MULTIPAGE_TIFF = 32857;
constexpr UINT ID_SAVE_ANIMATED_GIF = 32861;
constexpr UINT ID_DOWNLOAD_URL = 32862;
constexpr UINT ID_CREATE_FROM_ARRAY = 32910;

// File dialog flags the callers pass.
constexpr DWORD OFN_FILEMUSTEXIST = 0x1000;

// One row per sample command: the resource to load, the format it is decoded as, and a title whose
// %d NextTitle replaces with the running number.
struct SampleCommand {
  UINT command;
  const char* resource;
  DWORD format;
  const char* title;
};

// OnLoadResource searches this table by command id. A new sample needs a row here and an entry in
// OnCmdMsg's map; with the map entry alone the command does nothing.
constexpr SampleCommand kSampleCommands[] = {
    {ID_LOAD_BITMAP, "131", CXIMAGE_FORMAT_BMP, "BITMAP Resource Image %d"},
    {ID_LOAD_JPEG, "IDR_JPG2", CXIMAGE_FORMAT_JPG, "JPEG Resource Image %d"},
    {ID_LOAD_ICON, "135", CXIMAGE_FORMAT_ICO, "Icon Resource Image %d"},
    {ID_LOAD_GIF, "136", CXIMAGE_FORMAT_GIF, "GIF Resource Image %d"},
    {ID_LOAD_PNG, "137", CXIMAGE_FORMAT_PNG, "PNG Resource Image %d"},
    {ID_LOAD_TIF, "141", CXIMAGE_FORMAT_TIF, "TIF Resource Image %d"},
};

// Orvex's options on top of the shell's own.
const std::array kProgramOptions{
    ui::CommandLineOption{QStringLiteral("simulate-camera"),
                          QStringLiteral("Works with a simulated camera instead of the attached "
                                         "ones: xav (colour), xomii (monochrome) or v4l2 (two "
                                         "webcams)."),
                          QStringLiteral("model")},
};

// Where an installation puts the manual, seen from the program's folder.
constexpr char kInstalledHelpFolder[] = "../share/doc/orvex";

// Writes a sample file under name into the current folder and says how it went.
void SaveSampleFile(const QString& name, bool (*write)(const QString& path, std::string& error)) {
  // The writer reports failure by returning false and leaves its reason here. The folder is the
  // process's current one, which depends on how the program was started.
  std::string error;
  if (write(QDir::current().filePath(name), error)) {
    ui::AfxMessageBox(QStringLiteral("file '%1' saved to disk").arg(name));
  } else {
    ui::AfxMessageBox(
        QStringLiteral("file '%1' not saved: %2").arg(name, QString::fromStdString(error)));
  }
}

}  // namespace

CQvViewApp::CQvViewApp()
    : cameras_(MakeQvVCameraLibrary()), start_page_list_(std::make_unique<StandInStartPageList>()) {
  // The framework builds every caption, menu, bar and message from the
  // program's tables; the first message box may come before the main frame.
  ui::SetResources(&ui::res::ProgramResources());
}

// The order is spelled out because the default one would be wrong: members, the frame among them,
// are destroyed before the base class through which the document templates are kept.
CQvViewApp::~CQvViewApp() {
  // The documents go before the frame that holds their windows.
  AppClosingFlag = 1;
  CloseAllDocuments(true);
  main_frame_.reset();
}

// Null when no application object exists or when the running one is of another class, so callers
// outside the full program must check.
CQvViewApp* CQvViewApp::Instance() {
  return dynamic_cast<CQvViewApp*>(ui::Application::Instance());
}

// Must come before InitInstance, which moves cameras_ into the main frame. A library set
// afterwards would stay here and never reach that frame.
void CQvViewApp::SetCameraLibrary(std::unique_ptr<CameraLibrary> cameras) {
  cameras_ = std::move(cameras);
}

// Null until InitInstance has built the frame, and the application keeps ownership.
CMainFrame* CQvViewApp::MainFrame() const {
  return main_frame_.get();
}

ui::CommandLineInfo CQvViewApp::ReadCommandLine(const QStringList& arguments) {
  return ui::ParseCommandLine(
      arguments, kProgramOptions,
      QStringLiteral("Orvex shows the live picture of a microscope or laboratory camera, takes\n"
                     "snapshots, time lapses and videos, and opens, measures, edits, prints and\n"
                     "saves pictures. A second start hands its files to the Orvex that runs."));
}

// Each early false leaves the object partly built, without a frame if the failure came before that
// step. The destructor copes with this, since resetting an empty main_frame_ does nothing.
bool CQvViewApp::InitInstance(const QStringList& arguments) {
  const ui::CommandLineInfo command_line = ReadCommandLine(arguments);
  // A second start with a.png lands here: the name goes to the running program, handed_over_
  // becomes true and this start ends without a message. If the hand-over fails, the user is told
  // instead. Both cases return false, and HandedToRunningInstance() tells them apart.
  if (!single_instance_.Acquire()) {
    handed_over_ = app::HandToRunningInstance(command_line.file_names);
    if (!handed_over_)
      ui::AfxMessageBox(kStrRunning, ui::MB_OK);
    return false;
  }
  // Starts before the frame exists, so a later start gets its answer even while this one is still
  // loading. OnFilesHandedOver queues the files until then.
  ListenForLaterStarts();
  // The template calls these three makers whenever it builds a document, and calling an empty
  // std::function throws, so a missing one ends the start here.
  if (!document_classes_.make_document || !document_classes_.make_frame ||
      !document_classes_.make_view) {
    return false;
  }
  show_splash_ = command_line.show_splash;
  CSplashScreenWnd::EnableSplash(show_splash_);
  LoadStdProfileSettings(static_cast<int>(ui::res::kRecentFileCount));
  // The start page lists this folder as soon as it is made, before the
  // remaining settings are read.
  settings_.DefaultSavePath = app::ReadDefaultSavePath(GetProfile());

  // Has to be registered before ProcessShellCommand below makes the first document.
  // OpenImageDocument later takes the front template, so this one must stay first.
  AddDocTemplate(std::make_unique<ui::MultiDocTemplate>(
      ui::res::IDR_QVVIEWTYPE, document_classes_.make_document, document_classes_.make_frame,
      document_classes_.make_view));

  // Qt's own dialog buttons (message boxes, the libraries' dialogs) take the
  // pictures of Orvex's dialogs.
  if (dynamic_cast<ProgramStyle*>(QApplication::style()) == nullptr)
    QApplication::setStyle(new ProgramStyle);
  // The camera library passes to the frame here, and cameras_ is null from now on.
  main_frame_ = std::make_unique<CMainFrame>(*this, std::move(cameras_));
  main_frame_->LoadFrame(ui::res::IDR_MAINFRAME);
  if (!main_frame_->OnCreate())
    return false;
  SetMainWindow(main_frame_.get());

  // The start page always comes first; files named on the command line then
  // open after it.
  if (!ProcessShellCommand(ui::CommandLineInfo{}))
    return false;

  // Fills in the remaining settings. Code that runs earlier, such as the making of the start page,
  // sees only the defaults and DefaultSavePath.
  app::ReadAppSettings(GetProfile(), settings_);

  main_frame_->showMaximized();
  // The start page was made while the frame was hidden; it fills the tabs now,
  // and its view learns that it is the active one (the tabs said nothing while
  // hidden).
  if (ui::ChildFrame* start_page = main_frame_->MDIGetActive())
    start_page->showMaximized();
  main_frame_->RefreshActiveChild();
  main_frame_->DragAcceptFiles(true);
  for (const QString& file : command_line.file_names)
    OpenDocumentFile(file);

  InstallMeasureDialogHooks();
  CQvMeasure::CreateCursor();
  // Whoever starts Orvex to look at pictures does not need the camera, nor to
  // be told that there is none.
  if (command_line.file_names.isEmpty())
    PostMessage(main_frame_->GetSafeHwnd(), WM_OPEN_CAMERA, kCameraStartAtLaunch, 0);
  // Set before the queue is emptied, or OnFilesHandedOver would put the same files straight back.
  // The exchange clears pending_files_ first. A queued but empty list still counts: it opens
  // nothing and brings the window to the front.
  started_ = true;
  if (std::optional<QStringList> files = std::exchange(pending_files_, std::nullopt))
    OnFilesHandedOver(*files);
  return true;
}

// Answers each request line with "1" when it parses as a file list and "0" when it does not. The
// timer uses the server as its context object, so an opening still waiting when the server is
// destroyed is dropped instead of running on a dead application.
void CQvViewApp::ListenForLaterStarts() {
  later_starts_ = std::make_unique<ui::LocalRequestServer>(
      app::kMaxOpenRequestBytes, "0", [this](const QByteArray& line) -> QByteArray {
        std::optional<QStringList> files = app::ParseOpenFilesRequest(line);
        if (!files)
          return "0";
        // After the answer: opening a file may ask a question, and the later
        // start must not wait for the user.
        QTimer::singleShot(0, later_starts_.get(),
                           [this, files = *files] { OnFilesHandedOver(files); });
        return "1";
      });
  // Failing to listen is not fatal: this start carries on, and only the hand-over from later
  // starts is lost.
  if (!later_starts_->Listen(app::RunningInstanceSocketPath())) {
    qWarning("Orvex: %s cannot be opened; a later start cannot hand its files to this one",
             qPrintable(app::RunningInstanceSocketPath()));
  }
}

void CQvViewApp::OnFilesHandedOver(const QStringList& files) {
  // Requests that arrive early are merged: a.png from one start and b.png from the next become a
  // single list, opened in that order. The optional separates "nobody asked" from "asked without
  // files", which still has to raise the window.
  if (!started_ || main_frame_ == nullptr) {
    if (!pending_files_)
      pending_files_.emplace();
    *pending_files_ << files;
    return;
  }
  for (const QString& file : files)
    OpenDocumentFile(file);
  BringToFront();
}

void CQvViewApp::BringToFront() {
  CMainFrame* frame = main_frame_.get();
  // Clears just the minimized bit, so a frame that was maximized before comes back maximized.
  if (frame->isMinimized())
    frame->setWindowState(frame->windowState() & ~Qt::WindowMinimized);
  frame->show();
  frame->raise();
  frame->activateWindow();
}

// On Cancel neither file_name nor *format is touched. On OK *format follows the filter the user
// picked, not the extension of the chosen name. A null or zero format preselects BMP.
bool CQvViewApp::AskImageFileName(QString& file_name, UINT, DWORD flags, bool open, int* format) {
  const int initial =
      (format == nullptr || *format == 0) ? static_cast<int>(CXIMAGE_FORMAT_BMP) : *format;
  ui::FileDialogRequest request;
  request.open = open;
  request.title = open ? QStringLiteral("Open image file") : QStringLiteral("Save image file");
  request.file_name = file_name;
  request.filters = imaging::FileDialogFilters(open);
  // A type without a filter of its own, such as the -1 that OnFileOpen passes, may give a negative
  // index; the clamp turns that into the first filter.
  request.filter_index = std::max(0, imaging::FilterIndexOfType(initial, open));
  request.default_suffix = imaging::DefaultExtension(initial);
  request.overwrite_prompt = true;
  request.file_must_exist = (flags & OFN_FILEMUSTEXIST) != 0;
  const auto chosen = ui::Dialogs().FileDialog(MainWindow(), request);
  if (!chosen)
    return false;
  file_name = chosen->path;
  if (format != nullptr)
    *format = imaging::TypeOfFilterIndex(chosen->filter_index, open);
  return true;
}

int CQvViewApp::FilterIndexOfType(int format, bool open) {
  return imaging::FilterIndexOfType(format, open);
}
int CQvViewApp::TypeOfFilterIndex(int index, bool open) {
  return imaging::TypeOfFilterIndex(index, open);
}
QString CQvViewApp::GetTypeExtensions(int format) {
  return imaging::GetTypeExtensions(format);
}
QString CQvViewApp::GetTypeDescription(int format) {
  return imaging::GetTypeDescription(format);
}
bool CQvViewApp::CanSaveType(int format) {
  return imaging::CanSaveType(format);
}
QString CQvViewApp::BuildFileFilter(bool open) {
  return imaging::BuildFileFilter(open);
}
// A null name gives 0, the value AskImageFileName treats as no format given.
int CQvViewApp::ImageTypeFromFileName(const char* file_name) {
  return file_name != nullptr ? imaging::ImageTypeFromFileName(file_name) : 0;
}

// With the counter at 3, "GIF Resource Image %d" becomes "GIF Resource Image 3" and the counter
// moves to 4. All kinds of picture share the one counter, so numbers do not restart per kind.
QString CQvViewApp::NextTitle(const char* format) {
  return QString::fromLatin1(format).replace(QStringLiteral("%d"),
                                             QString::number(ImageTitleCounter++));
}

ImageDocument* CQvViewApp::OpenImageDocument(std::unique_ptr<CxImage> image, const QString& title) {
  if (DocTemplates().empty())
    return nullptr;
  // The empty path asks for a new document instead of a file. When none is made, or it is not an
  // image document, the function returns null and the picture is destroyed with the argument.
  ui::Document* document = DocTemplates().front()->OpenDocumentFile({});
  ImageDocument* image_document = AsImageDocument(document);
  if (image_document == nullptr)
    return nullptr;
  // The picture goes in before the views are told, because they redraw from the document. After
  // this line image is null.
  image_document->SetImage(std::move(image));
  document->SetTitle(title);
  document->UpdateAllViews(nullptr, HINT_IMAGE_CHANGED);
  image_document->UpdateStatusBar();
  return image_document;
}

bool CQvViewApp::SaveAllModified() {
  AppClosingFlag = 1;
  return ui::Application::SaveAllModified();
}

// The map is built on the first call and shared afterwards; it holds member pointers, so the
// object is passed to Dispatch. Ids it does not handle go on to the base class. Single sample ids
// also use OnRange, since OnLoadResource needs the id to find its row.
bool CQvViewApp::OnCmdMsg(UINT id, ui::CommandUpdate* update) {
  static const auto map = ui::CommandMap<CQvViewApp>()
                              .On(ui::res::ID_APP_ABOUT, &CQvViewApp::OnAppAbout)
                              .On(ID_HELP_FILE, &CQvViewApp::OnHelp)
                              .On(ui::res::ID_FILE_OPEN, &CQvViewApp::OnFileOpen)
                              .On(ui::res::ID_FILE_PRINT_SETUP, &CQvViewApp::OnFilePrintSetup)
                              .On(ID_CLOSE_ALL, &CQvViewApp::OnCloseAll)
                              .OnRange(ID_LOAD_BITMAP, ID_LOAD_BITMAP, &CQvViewApp::OnLoadResource)
                              .OnRange(ID_LOAD_JPEG, ID_LOAD_PNG, &CQvViewApp::OnLoadResource)
                              .OnRange(ID_LOAD_TIF, ID_LOAD_TIF, &CQvViewApp::OnLoadResource)
                              .On(ID_SAVE_MULTIPAGE_TIFF, &CQvViewApp::OnSaveMultipageTiff)
                              .On(ID_SAVE_ANIMATED_GIF, &CQvViewApp::OnSaveAnimatedGif)
                              .On(ID_DOWNLOAD_URL, &CQvViewApp::OnDownloadFromUrl)
                              .OnUpdate(ID_DOWNLOAD_URL, &CQvViewApp::OnUpdateDownloadFromUrl)
                              .On(ID_CREATE_FROM_ARRAY, &CQvViewApp::OnCreateFromArray);
  return map.Dispatch(*this, id, update) || ui::Application::OnCmdMsg(id, update);
}

void CQvViewApp::OnAppAbout() {
  CAboutDlg about(MainWindow());
  ui::Dialogs().DoModal(about);
}

void CQvViewApp::OnHelp() {
  OpenHelpFrom(QCoreApplication::applicationDirPath());
}

// For the program folder /opt/orvex/bin it tries that folder first, then
// /opt/orvex/share/doc/orvex, and cleanPath removes the ".." from the result. A directory bearing
// the manual's name does not count.
QString CQvViewApp::FindHelpFile(const QString& program_folder) {
  const QString name = ui::res::LoadString(kStrHelpFile);
  const QDir folder(program_folder);
  for (const QString& path :
       {folder.filePath(name), folder.filePath(QLatin1String(kInstalledHelpFolder) + '/' + name)}) {
    if (QFileInfo(path).isFile())
      return QDir::cleanPath(path);
  }
  return {};
}

void CQvViewApp::OpenHelpFrom(const QString& program_folder) {
  const QString path = FindHelpFile(program_folder);
  // Asking the desktop to open a file that is not there would fail silently.
  if (path.isEmpty() || !QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
    ui::AfxMessageBox(kStrHelpFailed, ui::MB_OK);
}

void CQvViewApp::OnFileOpen() {
  QString name;
  // Only selects the dialog's starting filter. The format written back is dropped, as
  // OpenDocumentFile gets the path alone.
  int format = -1;
  if (AskImageFileName(name, ui::res::ID_FILE_OPEN, OFN_FILEMUSTEXIST, true, &format))
    OpenDocumentFile(name);
}

// Made on first use and then kept, so choices from Print Setup last for the rest of the session.
QPrinter& CQvViewApp::Printer() {
  if (!printer_)
    printer_ = std::make_unique<QPrinter>();
  return *printer_;
}

void CQvViewApp::OnFilePrintSetup() {
  QPageSetupDialog dialog(&Printer(), MainWindow());
  ui::Dialogs().DoModal(dialog);
}

void CQvViewApp::OnCloseAll() {
  for (const auto& doc_template : DocTemplates()) {
    for (ui::Document* document : doc_template->Documents()) {
      // The start page stays: it is the program's home, not a picture.
      ImageDocument* image_document = AsImageDocument(document);
      // A document that is not an image document casts to null and is closed like a picture.
      if (image_document != nullptr && image_document->IsStartPage())
        continue;
      document->OnCloseDocument();
    }
  }
}

void CQvViewApp::OnLoadResource(UINT id) {
  for (const auto& sample : kSampleCommands) {
    if (sample.command != id)
      continue;
    auto image = std::make_unique<CxImage>();
    if (!app::LoadSampleImage(*image, QString::fromLatin1(sample.resource), sample.format)) {
      // The reason is stored in the image itself, so it must be read before the return destroys
      // it. No title number is used up, because NextTitle runs only after a successful load.
      ui::AfxMessageBox(QString::fromUtf8(image->GetLastError()));
      return;
    }
    OpenImageDocument(std::move(image), NextTitle(sample.title));
    return;
  }
}

void CQvViewApp::OnSaveMultipageTiff() {
  SaveSampleFile(QStringLiteral("multipage.tif"), app::WriteMultipageTiff);
}

void CQvViewApp::OnSaveAnimatedGif() {
  SaveSampleFile(QStringLiteral("ani.gif"), app::WriteAnimatedGif);
}

void CQvViewApp::OnDownloadFromUrl() {
  // The menu entry is disabled without a maker, but tests can call the handler directly, and an
  // empty std::function must not be called.
  if (!windows_.download_from_url)
    return;
  const std::optional<DownloadedFile> file = windows_.download_from_url(MainWindow());
  if (file)
    OpenDownloadedFile(*file);
}

void CQvViewApp::OnUpdateDownloadFromUrl(ui::CommandUpdate& update) {
  update.Enable(static_cast<bool>(windows_.download_from_url));
}

bool CQvViewApp::OpenDownloadedFile(const DownloadedFile& file) {
  if (file.data.isEmpty())
    return false;
  // The extension of the address's path: the host ("127.0.0.1") and the
  // query have dots that say nothing about the file.
  const QString path = QUrl(file.url).path();
  // For the path /pics/Cell.JPG this is "Cell.JPG", and its extension is compared in lower case. A
  // path ending in a slash leaves it empty, so no type can be found.
  const QString last = path.section(QLatin1Char('/'), -1);
  const QString extension = imaging::GetFileExtension(last).toLower();
  if (extension.isEmpty()) {
    ui::AfxMessageBox(QStringLiteral("The address %1 names no file type.").arg(file.url));
    return false;
  }
  const auto format = static_cast<DWORD>(imaging::FormatFromExtension(extension));
  const auto* bytes = reinterpret_cast<const BYTE*>(file.data.constData());
  const auto size = static_cast<DWORD>(file.data.size());
  auto image = std::make_unique<CxImage>();
  if (!image->Decode(bytes, size, format)) {
    ui::AfxMessageBox(QStringLiteral("Cannot open %1:\n%2")
                          .arg(file.url, QString::fromUtf8(image->GetLastError())));
    return false;
  }
  // The warning and the frame count are read now because the next call moves the image away. The
  // warning is shown only after the document exists, so a partly read picture still opens.
  const QString warning = QString::fromUtf8(image->GetReadWarning());
  const long frames = image->GetNumFrames();
  ImageDocument* document = OpenImageDocument(std::move(image), file.url);
  if (document == nullptr)
    return false;
  if (!warning.isEmpty())
    ui::AfxMessageBox(QStringLiteral("%1 opened only in part:\n%2").arg(file.url, warning));
  FrameSource source;
  source.bytes = file.data;
  source.format = format;
  // The further frames go by the short file name, while the document's title is the full address.
  source.name = last.isEmpty() ? file.url : last;
  source.frames = frames;
  document->OfferFurtherFrames(source);
  return true;
}

void CQvViewApp::OnCreateFromArray() {
  std::unique_ptr<CxImage> image = app::MakeTestPattern();
  // The pattern maker reports failure through an invalid image, so the error text comes from the
  // image, and a failed attempt uses no title number.
  if (!image->IsValid()) {
    ui::AfxMessageBox(QString::fromUtf8(image->GetLastError()));
    return;
  }
  OpenImageDocument(std::move(image), NextTitle("CreateFromArray Image %d"));
}
