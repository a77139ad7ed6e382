// The desktop's windows on an X11 display, read with libxcb over a connection
// of its own (so it works whatever Qt itself talks to).
//
// The stacking order is the window manager's _NET_CLIENT_LIST_STACKING when
// one sets it, else the root window's children. A window is visible when it
// is viewable, minimised when its WM_STATE says iconic or its _NET_WM_STATE
// holds _NET_WM_STATE_HIDDEN; its title is _NET_WM_NAME, else WM_NAME.
// Raising for a grab restacks the window directly (or asks the window manager
// with _NET_RESTACK_WINDOW when one manages the stacking) and puts it back
// directly below the window that was above it.
#pragma once

#include <memory>
#include <vector>

#include "app/desktop_windows.h"

struct xcb_connection_t;

class X11DesktopWindows : public DesktopWindows {
 public:
  // Connects to the display (DISPLAY when null); null when no X server answers.
  static std::shared_ptr<X11DesktopWindows> Connect(const char* display = nullptr);
  ~X11DesktopWindows() override;
  X11DesktopWindows(const X11DesktopWindows&) = delete;
  X11DesktopWindows& operator=(const X11DesktopWindows&) = delete;

  quintptr Desktop() const override { return root_; }
  std::vector<DesktopWindow> TopLevelWindows() override;
  std::optional<QRect> WindowRect(quintptr window) override;
  std::function<void()> RaiseForGrab(quintptr window) override;

  // The top-level windows from the bottom of the stacking order up.
  std::vector<quintptr> StackingOrder();

 private:
  struct Atoms;
  X11DesktopWindows(xcb_connection_t* connection, quintptr root);
  // Whether a window manager keeps the client stacking list.
  bool ManagerStacks();
  void Restack(quintptr window, quintptr sibling, bool above);
  // Waits until the server has handled every request sent so far.
  void Sync();

  xcb_connection_t* connection_;
  quintptr root_;
  std::unique_ptr<Atoms> atoms_;
};
