// What the image documents and their views ask of the program around them:
// the settings they share (the JPEG quality, the text tool, the scale line,
// the save folder), the number in new pictures' titles, opening documents,
// the start page's list, whether the program is closing, and the main window
// with the windows it keeps for the documents (the folder pane and tree, the
// histogram, the magnifier). The application implements it and hands it to
// every document and view its template makes; tests give their own.
#pragma once

#include <QString>
#include <memory>

#include "imagekit/ximage_types.h"
#include "platform/wintypes.h"

class CxImage;
class ImageDocument;
class QDockWidget;
class QWidget;
class StartPageList;

namespace ui {
class Document;
class FrameWindow;
}  // namespace ui

namespace imaging {

class ImagingHost {
 public:
  virtual ~ImagingHost() = default;

  // ----- settings -----
  // The quality a document's picture is saved with as JPEG.
  virtual int JpegQuality() const = 0;
  virtual void SetJpegQuality(int quality) = 0;
  // The text tool's text, font and box.
  virtual const CXTEXTINFO& TextToolSettings() const = 0;
  virtual void SetTextToolSettings(const CXTEXTINFO& text) = 0;
  // Whether views made from now on show the scale line.
  virtual bool ShowScaleLine() const = 0;
  virtual void SetShowScaleLine(bool show) = 0;
  // Where a picture that has no file yet is saved and measured from.
  virtual QString DefaultSavePath() const = 0;

  // ----- documents -----
  // The number the next new picture's title takes ("NewImage%d"), and the
  // step to the number after it.
  virtual int ImageTitleNumber() const = 0;
  virtual void CountImageTitle() = 0;
  // A new document with the picture (which it then owns), titled; null when
  // no document could be made.
  virtual ImageDocument* OpenImageDocument(std::unique_ptr<CxImage> image,
                                           const QString& title) = 0;
  // Opens a file as a document.
  virtual void OpenDocumentFile(const QString& path) = 0;
  // Whether the document is one of the program's open documents.
  virtual bool IsDocumentOpen(const ui::Document* document) const = 0;
  // The file dialog of image files: the chosen path in file_name, and the
  // format of the chosen filter in *format when given. True on OK.
  virtual bool AskImageFileName(QString& file_name, UINT title_id, DWORD flags, bool open,
                                int* format) = 0;
  // The start page's list of pictures.
  virtual StartPageList& StartPage() = 0;
  // While the program closes, the start page closes too.
  virtual bool Closing() const = 0;

  // ----- the main window -----
  // Its status bar, bars, menus and handle; null before it is made and once
  // it is gone. The windows below are null without it.
  virtual ui::FrameWindow* MainWindow() const = 0;
  // The first view made asks once: it then hosts the start page.
  virtual bool TakeStartPage() = 0;
  virtual bool IsFullScreen() const = 0;
  virtual QDockWidget* FolderPane() const = 0;
  virtual QWidget* FolderTree() const = 0;
  virtual QWidget* HistogramWindow() const = 0;
  // The magnifier window, made once (by MakeMagnifier) and kept by the main
  // window; CanMakeMagnifier says whether there is one or one can be made.
  virtual QWidget* Magnifier() const = 0;
  virtual bool CanMakeMagnifier() const = 0;
  virtual QWidget* MakeMagnifier() = 0;
};

}  // namespace imaging
