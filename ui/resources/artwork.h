// The program's artwork, drawn by the program itself: command icons for
// menus and toolbars, the icons of dialog buttons and the bitmaps by id.
// Nothing is loaded from other programs' files.
#pragma once

#include <QIcon>
#include <QImage>

#include "platform/wintypes.h"

namespace ui::res {

// The icon of a command or icon resource; a null icon when it has none.
QIcon CommandIcon(UINT id);
bool HasCommandIcon(UINT id);

// A bitmap resource drawn at its size; a null image when the id has none.
QImage Bitmap(UINT id);

}  // namespace ui::res
