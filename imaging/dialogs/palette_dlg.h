// Palette: the entries of a paletted picture as a grid of 16 x 16 cells. A
// double click edits an entry with the colour dialog (its alpha, shown as a
// grey, when "Edit alpha component" is ticked); "Load ..." reads a JASC text
// or RIFF palette file, "Save ..." writes a RIFF palette. The dialog edits
// its own copy; the command applies it as the load option says, and only
// when something was changed.
#pragma once

#include <array>

#include "imaging/dialogs/command_dialog.h"

class QLabel;

namespace imaging {
class PaletteGridView;
}

class CPaletteDlg : public imaging::CommandDialog {
 public:
  explicit CPaletteDlg(QWidget* parent = nullptr);
  ~CPaletteDlg() override;

  // The entry last edited, -1 for none; its cell has the thicker border.
  int selected = -1;
  // 1 maintain indexes, 2 nearest colour matching, 3 error diffusion.
  int load_option = 1;
  // 1 after an edit or a load.
  int modified = 0;
  // Entries in use (0 for a true-colour picture).
  int num_colours = 0;
  std::array<RGBQUAD, 256> entries{};
  bool edit_alpha = false;

  // The text under the grid, naming the entry under the mouse.
  QString EntryText() const;
  imaging::PaletteGridView* Grid() const { return grid_; }

  // The grid's mouse, in grid coordinates (the grid's corner is 14 pixels
  // in): the entry under it is named, a double click edits it.
  void HoverAt(QPoint point);
  void EditAt(QPoint point);

 protected:
  void OnInitDialog() override;
  bool OnOK() override;

 private:
  void OnLoad();
  void OnSave();

  imaging::PaletteGridView* grid_ = nullptr;
  QLabel* entry_text_ = nullptr;
};
