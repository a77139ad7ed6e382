#include "ui/resources/accelerator_tables.h"

#include <unordered_map>

#include "ui/resources/resource_ids.h"

namespace ui::res {

const std::vector<Accelerator>& FindAccelerators(UINT id) {
  static const std::unordered_map<UINT, std::vector<Accelerator>> tables{
      {IDR_MAINFRAME,
       {
           {ID_FILE_NEW, QKeySequence(Qt::CTRL | Qt::Key_N)},
           {ID_FILE_OPEN, QKeySequence(Qt::CTRL | Qt::Key_O)},
           {ID_FILE_SAVE, QKeySequence(Qt::CTRL | Qt::Key_S)},
           {ID_FILE_PRINT, QKeySequence(Qt::CTRL | Qt::Key_P)},
           {ID_EDIT_PASTE, QKeySequence(Qt::CTRL | Qt::Key_V)},
           {ID_EDIT_PASTE, QKeySequence(Qt::SHIFT | Qt::Key_Insert)},
           {ID_EDIT_COPY, QKeySequence(Qt::CTRL | Qt::Key_C)},
           {ID_EDIT_COPY, QKeySequence(Qt::CTRL | Qt::Key_Insert)},
           {32776, QKeySequence(Qt::CTRL | Qt::Key_D)},  // Duplicate
           // Zoom In, Zoom Out and Normal Viewing: the keys the View menu
           // shows, on the keypad and on the main keyboard (X11 hands the
           // keypad's keys to shortcuts without the keypad modifier, and a
           // main keyboard's "+" is a shifted key), and the desktop's
           // standard zoom keys.
           {32786, QKeySequence(Qt::KeypadModifier | Qt::Key_Plus)},
           {32786, QKeySequence(Qt::Key_Plus)},
           {32786, QKeySequence(Qt::CTRL | Qt::Key_Plus)},
           {32787, QKeySequence(Qt::KeypadModifier | Qt::Key_Minus)},
           {32787, QKeySequence(Qt::Key_Minus)},
           {32787, QKeySequence(Qt::CTRL | Qt::Key_Minus)},
           {32788, QKeySequence(Qt::KeypadModifier | Qt::Key_Slash)},
           {32788, QKeySequence(Qt::Key_Slash)},
           {ID_EDIT_UNDO, QKeySequence(Qt::CTRL | Qt::Key_Z)},
           {ID_EDIT_UNDO, QKeySequence(Qt::ALT | Qt::Key_Backspace)},
           {ID_EDIT_REDO, QKeySequence(Qt::CTRL | Qt::Key_Y)},
       }},
  };
  static const std::vector<Accelerator> none;
  auto it = tables.find(id);
  return it == tables.end() ? none : it->second;
}

}  // namespace ui::res
