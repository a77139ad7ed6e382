// The application as the image documents and their views see it: the shared
// settings, the title counter, the document template and the main frame of
// one CQvViewApp, which owns it and hands it to every document and view.
#pragma once

#include "imaging/widgets/imaging_host.h"

class CMainFrame;
class CQvViewApp;

class AppImagingHost : public imaging::ImagingHost {
 public:
  explicit AppImagingHost(CQvViewApp& app) : app_(app) {}

  int JpegQuality() const override;
  void SetJpegQuality(int quality) override;
  const CXTEXTINFO& TextToolSettings() const override;
  void SetTextToolSettings(const CXTEXTINFO& text) override;
  bool ShowScaleLine() const override;
  void SetShowScaleLine(bool show) override;
  QString DefaultSavePath() const override;

  int ImageTitleNumber() const override;
  void CountImageTitle() override;
  ImageDocument* OpenImageDocument(std::unique_ptr<CxImage> image, const QString& title) override;
  void OpenDocumentFile(const QString& path) override;
  bool IsDocumentOpen(const ui::Document* document) const override;
  bool AskImageFileName(QString& file_name, UINT title_id, DWORD flags, bool open,
                        int* format) override;
  StartPageList& StartPage() override;
  bool Closing() const override;

  ui::FrameWindow* MainWindow() const override;
  bool TakeStartPage() override;
  bool IsFullScreen() const override;
  QDockWidget* FolderPane() const override;
  QWidget* FolderTree() const override;
  QWidget* HistogramWindow() const override;
  QWidget* Magnifier() const override;
  bool CanMakeMagnifier() const override;
  QWidget* MakeMagnifier() override;

 private:
  CMainFrame* Frame() const;

  CQvViewApp& app_;
};
