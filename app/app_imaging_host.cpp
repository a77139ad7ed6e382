/*
 * Answers the documents' and views' calls by passing them on: settings, titles and files go to the
 * application object, windows and panes to its main frame. Nothing is cached here, so a caller
 * gets the value that holds at the moment of the call. The main frame may be absent, so the
 * methods that look inside it test for null first and then answer false or null.
 */
#include "app/app_imaging_host.h"

#include <QTreeView>

#include "app/main_frame.h"
#include "app/qvview_app.h"
#include "imagekit/ximage.h"
#include "ui/framework/doc_template.h"

int AppImagingHost::JpegQuality() const {
  return app_.JpegQuality();
}

void AppImagingHost::SetJpegQuality(int quality) {
  // The accessor gives a reference, so this assignment changes the application's own value; no
  // range is checked on the way.
  app_.JpegQuality() = quality;
}

const CXTEXTINFO& AppImagingHost::TextToolSettings() const {
  return app_.TextToolSettings();
}

void AppImagingHost::SetTextToolSettings(const CXTEXTINFO& text) {
  app_.TextToolSettings() = text;
}

bool AppImagingHost::ShowScaleLine() const {
  return app_.bShowScaleLine() != 0;
}

void AppImagingHost::SetShowScaleLine(bool show) {
  // The flag is an int: it is stored as 1 or 0, while ShowScaleLine takes any value but 0 as true.
  app_.bShowScaleLine() = show ? 1 : 0;
}

QString AppImagingHost::DefaultSavePath() const {
  return app_.DefaultSavePath();
}

// Reading does not advance the counter; a caller that uses the number calls CountImageTitle so
// that the next title gets another.
int AppImagingHost::ImageTitleNumber() const {
  return app_.ImageTitleCounter;
}

void AppImagingHost::CountImageTitle() {
  ++app_.ImageTitleCounter;
}

ImageDocument* AppImagingHost::OpenImageDocument(std::unique_ptr<CxImage> image,
                                                 const QString& title) {
  return app_.OpenImageDocument(std::move(image), title);
}

void AppImagingHost::OpenDocumentFile(const QString& path) {
  app_.OpenDocumentFile(path);
}

// Searches the open documents of every template. The argument is only compared by address and not
// followed, so it may be a pointer kept from before its document closed.
bool AppImagingHost::IsDocumentOpen(const ui::Document* document) const {
  for (const auto& doc_template : app_.DocTemplates()) {
    for (const ui::Document* open : doc_template->Documents()) {
      if (open == document)
        return true;
    }
  }
  return false;
}

bool AppImagingHost::AskImageFileName(QString& file_name, UINT title_id, DWORD flags, bool open,
                                      int* format) {
  return app_.AskImageFileName(file_name, title_id, flags, open, format);
}

StartPageList& AppImagingHost::StartPage() {
  return app_.StartPage();
}

bool AppImagingHost::Closing() const {
  return app_.AppClosingFlag != 0;
}

CMainFrame* AppImagingHost::Frame() const {
  return app_.MainFrame();
}

ui::FrameWindow* AppImagingHost::MainWindow() const {
  return Frame();
}

bool AppImagingHost::TakeStartPage() {
  CMainFrame* frame = Frame();
  // The null test has to stand first, since the frame's own method is called only when there is a
  // frame.
  return frame != nullptr && frame->TakeStartPage();
}

bool AppImagingHost::IsFullScreen() const {
  const CMainFrame* frame = Frame();
  return frame != nullptr && frame->IsFullScreen();
}

QDockWidget* AppImagingHost::FolderPane() const {
  const CMainFrame* frame = Frame();
  return frame != nullptr ? frame->FolderPane() : nullptr;
}

QWidget* AppImagingHost::FolderTree() const {
  const CMainFrame* frame = Frame();
  return frame != nullptr ? frame->FolderTree() : nullptr;
}

QWidget* AppImagingHost::HistogramWindow() const {
  const CMainFrame* frame = Frame();
  return frame != nullptr ? frame->HistogramWindow() : nullptr;
}

QWidget* AppImagingHost::Magnifier() const {
  const CMainFrame* frame = Frame();
  return frame != nullptr ? frame->Magnifier() : nullptr;
}

bool AppImagingHost::CanMakeMagnifier() const {
  // True if a magnifier exists already or could be built: the factory is optional, and without a
  // frame there is nothing to hold the window.
  return Frame() != nullptr && (Magnifier() != nullptr || app_.Windows().make_magnifier);
}

// Returns the frame's magnifier and builds it only when there is none, so repeated calls give the
// same window as long as the frame keeps it.
QWidget* AppImagingHost::MakeMagnifier() {
  CMainFrame* frame = Frame();
  // One exit serves three cases: no frame gives null, an existing magnifier is returned as it is,
  // and a missing factory gives null.
  if (frame == nullptr || frame->Magnifier() != nullptr || !app_.Windows().make_magnifier)
    return Magnifier();
  // The factory may return nothing; the frame is then left as it was. Otherwise the frame takes
  // over the ownership.
  if (std::unique_ptr<QWidget> magnifier = app_.Windows().make_magnifier(frame))
    frame->SetMagnifier(std::move(magnifier));
  return frame->Magnifier();
}
