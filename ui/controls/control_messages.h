// Numbers of the messages that the shared controls send, post and answer.
#pragma once

#include "platform/wintypes.h"

namespace ui {

// The bitmap slider tells its parent about movement: wParam is the slider's
// control id, lParam the position.
constexpr UINT WM_SLIDER_MOVING = 0x28D1;
constexpr UINT WM_SLIDER_MOVED = 0x28D2;

// A radio-kind icon button that becomes checked posts this to the other
// buttons of its group (wParam 0, lParam 0).
constexpr UINT WM_ICONBUTTON_UNCHECK = 0x500;

// Standard messages the controls answer.
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;

// Buttons.
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_GETSTATE = 0x00F2;
constexpr UINT BM_SETSTATE = 0x00F3;
constexpr WPARAM BST_UNCHECKED = 0;
constexpr WPARAM BST_CHECKED = 1;

// Button style bits.
constexpr UINT BS_PUSHBUTTON = 0x0000;
constexpr UINT BS_DEFPUSHBUTTON = 0x0001;
constexpr UINT BS_CHECKBOX = 0x0002;
constexpr UINT BS_AUTOCHECKBOX = 0x0003;
constexpr UINT BS_RADIOBUTTON = 0x0004;
constexpr UINT BS_AUTORADIOBUTTON = 0x0009;
constexpr UINT BS_OWNERDRAW = 0x000B;
constexpr UINT BS_LEFT = 0x0100;
constexpr UINT BS_RIGHT = 0x0200;
constexpr UINT BS_CENTER = 0x0300;
constexpr UINT BS_PUSHLIKE = 0x1000;
constexpr UINT BS_FLAT = 0x8000;

// Text drawing flags of captions.
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_WORDBREAK = 0x0010;

// Progress bar.
constexpr UINT PBM_SETRANGE = WM_USER + 1;
constexpr UINT PBM_SETPOS = WM_USER + 2;
constexpr UINT PBM_DELTAPOS = WM_USER + 3;
constexpr UINT PBM_SETSTEP = WM_USER + 4;
constexpr UINT PBM_STEPIT = WM_USER + 5;
constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
constexpr UINT PBM_GETRANGE = WM_USER + 7;
constexpr UINT PBM_GETPOS = WM_USER + 8;
constexpr UINT PBM_SETBARCOLOR = WM_USER + 9;
constexpr UINT PBM_SETBKCOLOR = 0x2001;
constexpr COLORREF CLR_DEFAULT = 0xFF000000;

// What PBM_GETRANGE fills when lParam points at one.
struct PBRANGE {
  int iLow;
  int iHigh;
};

}  // namespace ui
