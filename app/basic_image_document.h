// A plain image document: one picture, opened from a file or given by a
// command, shown by BasicImageView. The program uses it until the full image
// document (undo, image commands, measurements) takes its place in the
// document template.
#pragma once

#include <memory>

#include "app/image_document.h"
#include "ui/framework/document.h"

class BasicImageDocument : public ui::Document, public ImageDocument {
 public:
  BasicImageDocument();
  ~BasicImageDocument() override;

  void SetImage(std::unique_ptr<CxImage> image) override;
  CxImage* GetImage() const override { return image_.get(); }
  void UpdateStatusBar() override;
  bool IsStartPage() const override { return start_page_; }
  void SetStartPage() override;

  bool OnOpenDocument(const QString& path) override;
  bool SaveModified() override;

 private:
  std::unique_ptr<CxImage> image_;
  bool start_page_ = false;
};
