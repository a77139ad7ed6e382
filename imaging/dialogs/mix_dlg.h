// Mix: a destination and a source document, how the source goes into a copy
// of the destination, where (the offsets) and whether the alpha planes mix
// too, with the result shown small. The preview samples only what it shows,
// so documents of any size preview at once.
#pragma once

#include "imagekit/ximage_types.h"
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

  QLabel* picture_ = nullptr;
};
