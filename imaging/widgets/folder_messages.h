// The messages between the start page's thumbnail list and the folder tree
// (numbers as sent), and the window text that carries a folder path with them.
//
// The tree sends WM_SHELL_SELECT when a folder is selected, after putting the
// folder into the list's window text; the list answers the first one by
// putting its own folder into the tree's window text and posting
// WM_FOLDER_CHANGED, upon which the tree opens that folder.
#pragma once

#include <QString>

#include "platform/messages.h"

namespace imaging {

constexpr UINT WM_FOLDER_CHANGED = 0x526;
constexpr UINT WM_SHELL_SELECT = 0xDD7;
// wParam of both: a folder was selected.
constexpr WPARAM kFolderSelected = 2;

// Sets a window's text (WM_SETTEXT with the UTF-8 characters, sent).
void SetWindowText(HWND window, const QString& text);
// The text a WM_SETTEXT carries.
QString WindowTextOf(LPARAM characters);

// Folder paths travel between the two with a trailing '/'.
constexpr QChar kSeparator = QLatin1Char('/');
inline QString WithSeparator(QString folder) {
  if (!folder.isEmpty() && !folder.endsWith(kSeparator))
    folder += kSeparator;
  return folder;
}

}  // namespace imaging
