// Colorize: a hue and saturation blended into the picture (HSL), or offsets
// added to red, green and blue (RGB). "Colors..." picks the values from the
// colour dialog: in HSL mode the hue and saturation of the chosen colour, in
// RGB mode its red, green and blue.
#pragma once

#include "imaging/dialogs/command_dialog.h"

class QGroupBox;

class CColorizeDlg : public imaging::CommandDialog {
 public:
  explicit CColorizeDlg(QWidget* parent = nullptr);

  // 1 when "HSL" was checked at OK, else 0.
  BYTE mode = 0;
  BYTE hue = 0;
  BYTE saturation = 0;
  BYTE blend = 50;  // percent
  std::int32_t red = 0;
  std::int32_t green = 0;
  std::int32_t blue = 0;

 protected:
  void OnInitDialog() override;
  bool OnOK() override;

 private:
  void OnColors();
  // A group of labelled edits, one row each.
  QGroupBox* FieldGroup(const QString& title,
                        std::initializer_list<std::pair<int, const char*>> fields);
};
