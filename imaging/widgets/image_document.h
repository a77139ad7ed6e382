// What the application and the main frame need of an image document: a new
// document takes the picture it shows (and owns it), and refreshes its views
// and the main frame's status bar; the calibration list reaches the document's
// measurement object. The program's image document (imaging/) implements it;
// the first document of a run is the start page, which never has a picture.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

#include "platform/wintypes.h"

class CQvMeasure;
class CxImage;

namespace ui {
class Document;
}

// The update hint for a replaced, resized or changed picture.
constexpr LPARAM HINT_IMAGE_CHANGED = 1025;

// A file of several frames (pages) whose first frame a document shows.
struct FrameSource {
  QString path;      // the file, or empty when the bytes are given
  QByteArray bytes;  // a download's bytes
  DWORD format = 0;  // by the name's extension; the content decides first
  QString name;      // the further documents are titled "name (n)"
  long frames = 0;   // the file's frame count
};

class ImageDocument {
 public:
  virtual ~ImageDocument() = default;

  virtual void SetImage(std::unique_ptr<CxImage> image) = 0;
  virtual CxImage* GetImage() const = 0;
  // Writes the picture's size and format into the main frame's status bar.
  virtual void UpdateStatusBar() = 0;

  virtual bool IsStartPage() const = 0;
  virtual void SetStartPage() = 0;

  // The measurement object the first picture view made; null for the start
  // page and before a view exists.
  virtual CQvMeasure* GetMeasure() const = 0;

  // Asks whether the further frames of the file should open too, and reads
  // them in one pass into documents of their own.
  virtual void OfferFurtherFrames(const FrameSource& source) = 0;
};

// The image document behind a framework document, or null.
ImageDocument* AsImageDocument(ui::Document* document);
