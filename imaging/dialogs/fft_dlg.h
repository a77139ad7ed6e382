// FFT: the real and imaginary parts' source documents (either may be none,
// not both), the direction, magnitude and whether to force a power-of-two
// transform. OK with no source at all is ignored.
#pragma once

#include "imaging/dialogs/command_dialog.h"

class CQvViewDoc;

class CFftDlg : public imaging::CommandDialog {
 public:
  explicit CFftDlg(QWidget* parent = nullptr);

  CQvViewDoc* real = nullptr;
  CQvViewDoc* imaginary = nullptr;
  long direction = 1;  // -1 inverse
  bool force_fft = true;
  bool magnitude = false;

 protected:
  void OnInitDialog() override;
  bool OnOK() override;
};
