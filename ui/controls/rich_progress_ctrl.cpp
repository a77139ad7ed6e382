/*
 * Turns window messages into calls on the bar part. WindowProc looks each message up in a table,
 * the handler unpacks wParam and lParam, calls the inherited setter or getter and, for range,
 * position, step and text, asks for a repaint. Messages without a table entry go on to
 * MessageWindow. The values live in the CRichProgressBarPart base, and paintEvent hands them to
 * the screen by letting PaintBar draw through a CBufferDC.
 */
#include "ui/controls/rich_progress_ctrl.h"

#include <QPainter>
#include <algorithm>
#include <cstring>

#include "ui/controls/buffer_dc.h"
#include "ui/controls/control_messages.h"
#include "ui/controls/sys_colors.h"
#include "ui/framework/message_map.h"
#include "ui/framework/window_messages.h"

namespace ui {

// QWidget is the first base and so is complete before the bar part is built; palette() can be
// called here for that reason.
CRichProgressCtrl::CRichProgressCtrl(QWidget* parent)
    : QWidget(parent), CRichProgressBarPart(palette()) {
  // Qt no longer erases the background before paintEvent, which must therefore cover the whole
  // widget itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

CRichProgressCtrl::~CRichProgressCtrl() = default;

void CRichProgressCtrl::ModifyStyle(DWORD remove, DWORD add) {
  CRichProgressBarPart::ModifyStyle(remove, add);
  update();
}

void CRichProgressCtrl::SetStaticEdge(bool on) {
  static_edge_ = on;
  // The margins shrink contentsRect(), where paintEvent puts the bar, so they must change together
  // with static_edge_ or the bar would cover the frame.
  setContentsMargins(on ? 1 : 0, on ? 1 : 0, on ? 1 : 0, on ? 1 : 0);
  update();
}

LRESULT CRichProgressCtrl::WindowProc(const platform::Message& message) {
  // Built on the first call and shared by all controls of the class; it holds member pointers
  // only, no state of one control.
  static const MessageMap<CRichProgressCtrl> map{
      {PBM_SETRANGE, &CRichProgressCtrl::OnSetRange},
      {PBM_SETPOS, &CRichProgressCtrl::OnSetPos},
      {PBM_DELTAPOS, &CRichProgressCtrl::OnDeltaPos},
      {PBM_SETSTEP, &CRichProgressCtrl::OnSetStep},
      {PBM_STEPIT, &CRichProgressCtrl::OnStepIt},
      {PBM_SETRANGE32, &CRichProgressCtrl::OnSetRange32},
      {PBM_GETRANGE, &CRichProgressCtrl::OnGetRange},
      {PBM_GETPOS, &CRichProgressCtrl::OnGetPos},
      {PBM_SETBARCOLOR, &CRichProgressCtrl::OnSetBarColor},
      {PBM_SETBKCOLOR, &CRichProgressCtrl::OnSetBkColor},
      {WM_SETTEXT, &CRichProgressCtrl::OnSetText},
      {WM_GETTEXT, &CRichProgressCtrl::OnGetText},
      {WM_GETTEXTLENGTH, &CRichProgressCtrl::OnGetTextLength},
      {WM_SETFONT, &CRichProgressCtrl::OnSetFont},
      {WM_GETFONT, &CRichProgressCtrl::OnGetFont},
  };
  // What counts is that a result is there, not its value: a handler that returns 0 has still
  // handled the message.
  if (auto result = map.Dispatch(*this, message))
    return *result;
  return MessageWindow::WindowProc(message);
}

LRESULT CRichProgressCtrl::OnSetRange(WPARAM, LPARAM range) {
  // The lower limit is in the low word, the upper in the high word: 0x00640000 sets 0 to 100. Both
  // are unsigned 16-bit values, so negative limits need PBM_SETRANGE32.
  const auto packed = static_cast<std::uintptr_t>(range);
  return OnSetRange32(LOWORD(packed), static_cast<LPARAM>(HIWORD(packed)));
}

LRESULT CRichProgressCtrl::OnSetPos(WPARAM position, LPARAM) {
  const int old = SetPos(static_cast<int>(position));
  update();
  return old;
}

LRESULT CRichProgressCtrl::OnDeltaPos(WPARAM delta, LPARAM) {
  const int old = OffsetPos(static_cast<int>(delta));
  update();
  return old;
}

LRESULT CRichProgressCtrl::OnSetStep(WPARAM step, LPARAM) {
  const int old = SetStep(static_cast<int>(step));
  update();
  return old;
}

LRESULT CRichProgressCtrl::OnStepIt(WPARAM, LPARAM) {
  // A negative step survives the trip through WPARAM, because OnDeltaPos casts it back to int.
  return OnDeltaPos(static_cast<WPARAM>(GetStep()), 0);
}

LRESULT CRichProgressCtrl::OnSetRange32(WPARAM lower, LPARAM upper) {
  // Read before SetRange replaces them. The reply has 16 bits for each limit, so an old upper
  // limit of 70000 comes back as 4464; PBM_GETRANGE gives the full values.
  const WORD old_lower = static_cast<WORD>(Lower());
  const WORD old_upper = static_cast<WORD>(Upper());
  SetRange(static_cast<int>(lower), static_cast<int>(upper));
  update();
  return MAKELPARAM(old_lower, old_upper);
}

LRESULT CRichProgressCtrl::OnGetRange(WPARAM want_lower, LPARAM range) {
  if (range != 0) {
    auto* out = reinterpret_cast<PBRANGE*>(range);
    out->iLow = Lower();
    out->iHigh = Upper();
  }
  return want_lower != 0 ? Lower() : Upper();
}

LRESULT CRichProgressCtrl::OnGetPos(WPARAM, LPARAM) {
  return GetPos();
}

LRESULT CRichProgressCtrl::OnSetBarColor(WPARAM second, LPARAM first) {
  const auto a = static_cast<COLORREF>(first);
  // A second colour of 0 means a single colour, so black, which is also 0, cannot be chosen as the
  // second one.
  const auto b = second != 0 ? static_cast<COLORREF>(second) : a;
  SetColors({a, b});
  return static_cast<LRESULT>(CLR_DEFAULT);
}

LRESULT CRichProgressCtrl::OnSetBkColor(WPARAM, LPARAM colour) {
  background_colour = static_cast<COLORREF>(colour);
  return static_cast<LRESULT>(CLR_DEFAULT);
}

LRESULT CRichProgressCtrl::OnSetText(WPARAM, LPARAM text) {
  SetTextFormatOnly(text != 0 ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString());
  update();
  return TRUE;
}

LRESULT CRichProgressCtrl::OnGetText(WPARAM size, LPARAM buffer) {
  // A size of 0 must leave here, since size - 1 below would wrap round to a huge count.
  if (size == 0 || buffer == 0)
    return 0;
  const QByteArray text = TextFormat().toUtf8();
  // Never more than the buffer holds, and always ended.
  const std::size_t count = std::min<std::size_t>(size - 1, static_cast<std::size_t>(text.size()));
  auto* out = reinterpret_cast<char*>(buffer);
  std::memcpy(out, text.constData(), count);
  out[count] = '\0';
  // Counts the bytes without the terminator: a buffer of 4 receives "Don" from "Done" and the
  // reply is 3.
  return static_cast<LRESULT>(count);
}

LRESULT CRichProgressCtrl::OnGetTextLength(WPARAM, LPARAM) {
  return static_cast<LRESULT>(TextFormat().toUtf8().size());
}

LRESULT CRichProgressCtrl::OnSetFont(WPARAM font_ptr, LPARAM redraw) {
  // The font is copied, so the sender may destroy its own afterwards.
  if (font_ptr != 0)
    text_font = *reinterpret_cast<const QFont*>(font_ptr);
  else
    text_font.reset();
  if (redraw != 0)
    repaint();
  return 0;
}

LRESULT CRichProgressCtrl::OnGetFont(WPARAM, LPARAM) {
  // Points into this control: the next WM_SETFONT overwrites or destroys the font behind it.
  return text_font ? reinterpret_cast<LRESULT>(&*text_font) : 0;
}

void CRichProgressCtrl::paintEvent(QPaintEvent*) {
  QPainter target(this);
  if (static_edge_)
    Draw3dRect(target, rect(), SysColor(palette(), COLOR_BTNSHADOW),
               SysColor(palette(), COLOR_BTNHIGHLIGHT));
  const QRect client = contentsRect();
  target.setFont(text_font ? *text_font : font());
  CBufferDC dc(target, client, ToQColor(background_colour));
  PaintBar(dc.painter(), client);
}

}  // namespace ui
