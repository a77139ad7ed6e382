// The other programs' windows on the desktop, as the window capture sees them:
// which top-level windows there are (with what the capture list filters on),
// where a window lies, and bringing one in front for a moment while it is
// copied. The X11 source (x11_desktop_windows.h) implements it; on Wayland a
// program cannot list or copy other programs' windows, so nothing does.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// One top-level window as the desktop reports it.
struct DesktopWindow {
  quintptr id = 0;
  QString title;              // empty when it has none
  bool visible = false;       // mapped and viewable
  bool iconic = false;        // minimised
  QSize client;               // the size of its client area
  bool desktop_type = false;  // the desktop's own background window
};

class DesktopWindows {
 public:
  virtual ~DesktopWindows() = default;

  // The window that stands for the whole screen ("Desktop").
  virtual quintptr Desktop() const = 0;
  // The top-level windows, the top of the stacking order first.
  virtual std::vector<DesktopWindow> TopLevelWindows() = 0;
  // The window's rectangle in screen coordinates; nothing when it is gone.
  virtual std::optional<QRect> WindowRect(quintptr window) = 0;
  // Brings the window in front of all others; the step returned puts it back
  // where it was in the stacking order.
  virtual std::function<void()> RaiseForGrab(quintptr window) = 0;
};

// One entry of the capture list.
struct CaptureChoice {
  quintptr window = 0;
  QString title;
  bool operator==(const CaptureChoice&) const = default;
};

// At most this many windows are collected, and titles are cut to this length.
constexpr int kMaxCaptureWindows = 254;
constexpr int kMaxCaptureTitle = 259;

// The entries of the capture list: "Desktop" (the desktop window) first, then
// every window that is visible, not minimised, has a client area wider and
// taller than 4 pixels and a title, in stacking order from the top, at most
// kMaxCaptureWindows. A window of the desktop's own type is left out, since
// "Desktop" stands for it.
std::vector<CaptureChoice> CaptureChoices(std::span<const DesktopWindow> top_first,
                                          quintptr desktop);
