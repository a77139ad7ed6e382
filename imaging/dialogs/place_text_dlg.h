// Place text to image: edits a copy of the text tool's settings (the text,
// its font and colour, the alignment of its lines, and an optional
// background box with colour, opacity and rounded corners), showing the text
// in its font and colours as it is typed. The command copies the record back
// only after OK.
#pragma once

#include "imagekit/ximage_types.h"
#include "imaging/dialogs/command_dialog.h"
#include "ui/framework/dialog_service.h"

class QLabel;
class QPlainTextEdit;
class QSlider;

class CPlaceTextDlg : public imaging::CommandDialog {
 public:
  explicit CPlaceTextDlg(const CXTEXTINFO& settings, QWidget* parent = nullptr);

  // The record being edited.
  CXTEXTINFO record;

  QPlainTextEdit* TextEdit() const { return edit_; }
  QSlider* OpacitySlider() const;
  QSlider* RadiusSlider() const;
  const ui::CustomColors& CustomColours() const { return custom_colours_; }

 protected:
  void OnInitDialog() override;
  bool OnOK() override;

 private:
  void OnFont();
  void ChooseColour(COLORREF& colour);
  void OnBackgroundChecked(bool checked);
  // The edit in the record's font, text colour and background colour.
  void ShowStyle();
  void ShowOpacity();
  void ShowRadius();

  QPlainTextEdit* edit_ = nullptr;
  QLabel* opacity_text_ = nullptr;
  QLabel* radius_text_ = nullptr;
  // Shared by both colour buttons for this run; none at the start.
  ui::CustomColors custom_colours_{};
};
