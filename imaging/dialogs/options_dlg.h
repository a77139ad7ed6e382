// Options: the picture's save settings (JPEG quality, resolution, and the
// encoder option of TIFF, GIF, PNG and JPEG), and, for a picture read from a
// JPEG file with EXIF data, that data shown in a box ("Exif").
#pragma once

#include "imagekit/ximage_types.h"
#include "imaging/dialogs/command_dialog.h"

class COptionsDlg : public imaging::CommandDialog {
 public:
  explicit COptionsDlg(QWidget* parent = nullptr);

  BYTE jpeg_quality = 90;    // 1 .. 255 as validated
  std::int32_t x_dpi = 96;   // 0 .. 10000
  std::uint32_t y_dpi = 96;  // 0 .. 10000
  DWORD tif_option = 0;
  DWORD gif_option = 0;
  DWORD jpg_option = 0;
  DWORD png_option = 0;
  // The document's EXIF record; not owned. Null or without EXIF data leaves
  // "Exif" disabled.
  const EXIFINFO* exif = nullptr;

 protected:
  void OnInitDialog() override;
  bool OnOK() override;

 private:
  void OnExif();
};
