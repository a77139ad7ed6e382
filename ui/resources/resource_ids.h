// Numeric resource ids of the program: commands, menus, toolbars, strings,
// bitmaps. The numbers are the program's own and stay as they are, because
// saved bar layouts and the messages between windows carry them.
#pragma once

#include "platform/wintypes.h"
#include "ui/framework/framework_ids.h"

namespace ui::res {

// The framework's numbers (standard commands, panes, its strings, the main
// frame) are the program's too.
using namespace ::ui::framework_ids;

// Frames and documents.
constexpr UINT IDR_QVVIEWTYPE = 129;  // the image document's menu and template
constexpr UINT IDR_MEASURE_BAR = 197;
constexpr UINT IDR_IMAGE_BAR = 218;
constexpr UINT IDR_CAMERA_BAR = 171;
constexpr UINT IDR_DSCAMERA_BAR = 278;
constexpr UINT IDR_VIEW_CONTEXT = 142;
constexpr UINT IDR_THUMBNAIL_CONTEXT = 223;
constexpr UINT IDR_CALIBRATE_LIST = 233;  // menu and "Calibrate Table" button

// The icons of the dialogs' buttons.
constexpr UINT IDI_DIALOG_CANCEL = 154;
constexpr UINT IDI_DIALOG_OK = 155;
constexpr UINT IDI_DIALOG_MORE = 156;  // a dialog's third button ("Exif" ...)

// Strings of the program's own beside the resources' numbers.
constexpr UINT kStrCameraNotOpened = 61704;    // a camera window whose camera did not open
constexpr UINT kStrFlatfixNotStarted = 61730;  // the background-correction tool is missing

// Strings the camera windows share.
constexpr UINT kStrSnapPrompt = 1230;   // the Snap button's prompt
constexpr UINT kStrFrameCount = 1242;   // "Frame Count: " while recording
constexpr UINT kStrStartRecord = 1246;  // the Record button's prompts
constexpr UINT kStrStopRecord = 1247;
constexpr UINT kStrSaveDialogName = 61455;   // the name a capture's save dialog proposes
constexpr UINT kStrDefaultFileName = 61456;  // the first part of captured files' names

}  // namespace ui::res
