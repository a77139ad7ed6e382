// The messages the exposure-time control's children post to the control.
#pragma once

#include "platform/wintypes.h"

namespace camera_ui {

// A double click on a part opens its entry: wParam 1, 2 or 3.
constexpr UINT WM_TIMEFIELD_EDIT_MINUTES = 0x620;
constexpr UINT WM_TIMEFIELD_EDIT_SECONDS = 0x621;
constexpr UINT WM_TIMEFIELD_EDIT_MILLISECONDS = 0x622;
// The slider is to follow the time field (wParam 0).
constexpr UINT WM_TIMEFIELD_SYNC_SLIDER = 0x623;
// A digit was typed into the time field: wParam the character.
constexpr UINT WM_TIMEFIELD_DIGIT = 0x624;

}  // namespace camera_ui
