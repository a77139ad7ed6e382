// The program's artwork, drawn by the program itself: command icons for
// menus and toolbars, the icons of dialog buttons and the bitmaps by id.
// Nothing is loaded from other programs' files.
#pragma once

#include <QCursor>
#include <QIcon>
#include <QImage>

#include "platform/wintypes.h"

namespace ui::res {

// The icon of a command (menu items, toolbar buttons); a null icon when the
// command has none. toolbar_id names the toolbar that shows the command (its
// buttons and their drop-down menus), 0 for menus: the camera windows give a
// few numbers of the image windows' commands to commands of their own. The
// desktop theme's icon where it has one for the action, else our drawing.
QIcon CommandIcon(UINT id, UINT toolbar_id = 0);
bool HasCommandIcon(UINT id, UINT toolbar_id = 0);
// Our own drawing of a command's icon (an SVG in the program's resources),
// whatever the theme offers; empty when the command has none.
QString CommandIconFile(UINT id, UINT toolbar_id = 0);

// An icon resource (dialog buttons, the program's icon); null when absent.
// Icon and command numbers are separate: icon 233 is not command 233.
QIcon Icon(UINT id);

// A bitmap resource drawn at its size; a null image when the id has none.
// Bitmaps whose transparent colour is taken from pixel (0, 0) have it there.
QImage Bitmap(UINT id);

// A cursor resource; the arrow when the id has none.
QCursor Cursor(UINT id);

}  // namespace ui::res
