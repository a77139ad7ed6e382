// Mix: a destination and a source document, how the source goes into a copy
// of the destination, where (the offsets) and whether the alpha planes mix
// too, with the result shown small. Each document is reduced for the preview
// once (one pass over its picture) and kept while it stays the same, so
// documents of any size preview at once and a refresh only mixes the small
// pictures.
#pragma once

#include <cstdint>

#include "imagekit/ximage.h"
#include "imaging/dialogs/command_dialog.h"

class CQvViewDoc;
class QLabel;

class CMixDlg : public imaging::CommandDialog {
 public:
  explicit CMixDlg(QWidget* parent = nullptr);

  CQvViewDoc* source = nullptr;
  CQvViewDoc* destination = nullptr;
  ImageOpType operation = OpAnd;
  std::int32_t x_offset = 0;
  std::int32_t y_offset = 0;
  bool mix_alpha = false;

  // What the preview shows (null image before the first one).
  QImage PreviewPicture() const;

 protected:
  void OnInitDialog() override;
  bool OnOK() override;

 private:
  // Reads the lists, offsets and check, then shows the mix.
  void Refresh();
  void ReadControls();

  // A document's picture reduced to a size, with what it was made from.
  struct ReducedPicture {
    const CQvViewDoc* document = nullptr;
    std::uint64_t generation = 0;
    long width = 0;
    long height = 0;
    CxImage picture;
  };
  static CxImage& ReducedOf(ReducedPicture& kept, const CQvViewDoc& document, long width,
                            long height);

  QLabel* picture_ = nullptr;
  ReducedPicture reduced_destination_;
  ReducedPicture reduced_source_;
};
