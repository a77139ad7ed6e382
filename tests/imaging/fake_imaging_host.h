// A host for image documents and views outside the program: no main window,
// no other documents, nothing opens, and the settings live here with the
// program's defaults.
#pragma once

#include <QString>
#include <memory>

#include "imaging/widgets/imaging_host.h"
#include "imaging/widgets/start_page.h"

namespace imaging::test {

// The settings are plain public fields, so a test can preset them or read back what a document or
// view stored. The other calls give fixed answers, and code under test has to cope with null
// windows and refused requests.
class FakeImagingHost : public ImagingHost {
 public:
  int JpegQuality() const override { return jpeg_quality; }
  void SetJpegQuality(int quality) override { jpeg_quality = quality; }
  // Refers to the field itself, so a reference kept by a caller shows later changes.
  const CXTEXTINFO& TextToolSettings() const override { return text; }
  void SetTextToolSettings(const CXTEXTINFO& settings) override { text = settings; }
  bool ShowScaleLine() const override { return show_scale_line; }
  void SetShowScaleLine(bool show) override { show_scale_line = show; }
  QString DefaultSavePath() const override { return save_path; }

  int ImageTitleNumber() const override { return title_number; }
  void CountImageTitle() override { ++title_number; }
  // Takes ownership of the picture, which is destroyed with the argument, and reports that no
  // document was made.
  ImageDocument* OpenImageDocument(std::unique_ptr<CxImage>, const QString&) override {
    return nullptr;
  }
  void OpenDocumentFile(const QString&) override {}
  bool IsDocumentOpen(const ui::Document*) const override { return false; }
  // Answers like a cancelled dialog and leaves the caller's name and index untouched.
  bool AskImageFileName(QString&, UINT, DWORD, bool, int*) override { return false; }
  StartPageList& StartPage() override { return start_page; }
  bool Closing() const override { return false; }

  ui::FrameWindow* MainWindow() const override { return nullptr; }
  bool TakeStartPage() override { return false; }
  bool IsFullScreen() const override { return false; }
  QDockWidget* FolderPane() const override { return nullptr; }
  QWidget* FolderTree() const override { return nullptr; }
  QWidget* HistogramWindow() const override { return nullptr; }
  QWidget* Magnifier() const override { return nullptr; }
  bool CanMakeMagnifier() const override { return false; }
  // Null, in keeping with CanMakeMagnifier() above.
  QWidget* MakeMagnifier() override { return nullptr; }

  int jpeg_quality = 90;
  CXTEXTINFO text{};
  bool show_scale_line = false;
  QString save_path;
  // Starts at 1, so the first CountImageTitle() makes it 2.
  int title_number = 1;
  StandInStartPageList start_page;
};

}  // namespace imaging::test
