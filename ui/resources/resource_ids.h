// Numeric resource ids of the program: commands, menus, toolbars, strings,
// bitmaps. The numbers are the program's own and stay as they are, because
// saved bar layouts and the messages between windows carry them.
#pragma once

#include "platform/wintypes.h"

namespace ui::res {

// Frames and documents.
constexpr UINT IDR_MAINFRAME = 128;   // main menu, "Standard" toolbar, accelerators
constexpr UINT IDR_QVVIEWTYPE = 129;  // the image document's menu and template
constexpr UINT IDR_MEASURE_BAR = 197;
constexpr UINT IDR_IMAGE_BAR = 218;
constexpr UINT IDR_CAMERA_BAR = 171;
constexpr UINT IDR_DSCAMERA_BAR = 278;
constexpr UINT IDR_VIEW_CONTEXT = 142;
constexpr UINT IDR_THUMBNAIL_CONTEXT = 223;
constexpr UINT IDR_CALIBRATE_LIST = 233;  // menu and "Calibrate Table" button

// Standard commands (the class library's numbers).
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

// Status bar panes.
constexpr UINT ID_SEPARATOR = 0;
constexpr UINT ID_INDICATOR_CAPS = 59137;
constexpr UINT ID_INDICATOR_NUM = 59138;
constexpr UINT ID_INDICATOR_SCRL = 59139;

// Strings of the framework itself.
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

// Customisation of the command bars.
constexpr UINT ID_VIEW_CUSTOMIZE = 35001;

}  // namespace ui::res
