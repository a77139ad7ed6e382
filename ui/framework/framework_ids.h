// The numbers the framework itself answers to: the standard commands its
// classes handle, the status-bar panes, and the strings it asks the
// program's string table for. They keep the class library's numbers, because
// saved bar layouts and the messages between windows carry them. A program
// adds its own ids beside these.
#pragma once

#include "platform/wintypes.h"

namespace ui {
inline namespace framework_ids {

// The main frame's resources: its caption (the program's name, also the
// caption of message boxes), menu, "Standard" toolbar and accelerators.
constexpr UINT IDR_MAINFRAME = 128;

// Standard commands.
constexpr UINT ID_FILE_NEW = 57600;
constexpr UINT ID_FILE_OPEN = 57601;
constexpr UINT ID_FILE_CLOSE = 57602;
constexpr UINT ID_FILE_SAVE = 57603;
constexpr UINT ID_FILE_SAVE_AS = 57604;
constexpr UINT ID_FILE_PRINT_SETUP = 57606;
constexpr UINT ID_FILE_PRINT = 57607;
constexpr UINT ID_FILE_PRINT_DIRECT = 57608;
constexpr UINT ID_FILE_PRINT_PREVIEW = 57609;
constexpr UINT ID_FILE_MRU_FILE1 = 57616;
constexpr UINT kRecentFileCount = 9;  // the program keeps nine recent files
constexpr UINT ID_FILE_MRU_LAST = ID_FILE_MRU_FILE1 + kRecentFileCount - 1;
constexpr UINT ID_EDIT_COPY = 57634;
constexpr UINT ID_EDIT_CUT = 57635;
constexpr UINT ID_EDIT_PASTE = 57637;
constexpr UINT ID_EDIT_UNDO = 57643;
constexpr UINT ID_EDIT_REDO = 57644;
constexpr UINT ID_WINDOW_NEW = 57648;
constexpr UINT ID_WINDOW_ARRANGE = 57649;
constexpr UINT ID_WINDOW_CASCADE = 57650;
constexpr UINT ID_WINDOW_TILE_HORZ = 57651;
constexpr UINT ID_WINDOW_TILE_VERT = 57652;
constexpr UINT ID_APP_ABOUT = 57664;
constexpr UINT ID_APP_EXIT = 57665;
constexpr UINT ID_VIEW_TOOLBAR = 59392;
constexpr UINT ID_VIEW_STATUS_BAR = 59393;
// The customisation of a frame's command bars (CustomizeDialog); a frame that
// handles it offers it on its bars' context menu.
constexpr UINT ID_VIEW_CUSTOMIZE = 35001;

// Status bar panes.
constexpr UINT ID_SEPARATOR = 0;
constexpr UINT ID_INDICATOR_CAPS = 59137;
constexpr UINT ID_INDICATOR_NUM = 59138;
constexpr UINT ID_INDICATOR_SCRL = 59139;

// The framework's own strings; their texts come from the program's table.
constexpr UINT kStrIdleMessage = 57345;
constexpr UINT kStrUntitled = 61440;
constexpr UINT kStrSaveFile = 61441;
constexpr UINT kStrSaveFileCopy = 61444;
constexpr UINT kStrAskToSave = 61700;
constexpr UINT kStrRecentFileEmpty = 61701;
constexpr UINT kStrAllCommands = 9337;
constexpr UINT kStrBuiltInMenus = 9350;
constexpr UINT kStrNewMenu = 9314;
constexpr UINT kStrCustomize = 61702;
constexpr UINT kStrPrintFailed = 61703;
// What a dialog field refuses (DataExchange); the range texts take %1 and %2.
constexpr UINT kStrParseInt = 61712;
constexpr UINT kStrParseReal = 61713;
constexpr UINT kStrParseIntRange = 61714;
constexpr UINT kStrParseRealRange = 61715;
constexpr UINT kStrParseByte = 61718;
constexpr UINT kStrParseUInt = 61719;

}  // namespace framework_ids
}  // namespace ui
