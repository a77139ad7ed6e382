// The modal loops running now (dialogs, message boxes, file dialogs, pop-up
// menus, a library's own dialog) and the windows they were shown for. The
// code that waits on a loop may belong to any window made before the loop
// began, and the loop may deliver that window's close (a camera pulled out,
// WM_CLOSE, the main window closing). Two rules keep that code safe:
//  - a window that closes ends the loops shown for it (EndModalLoopsOf): the
//    code waiting on one hears Cancel, whatever the user pressed;
//  - a window closed while loops run that began after it was made is deleted
//    once they have all ended (DeleteAfterModalLoops), never under the code
//    that waits on them.
// GUI thread only: loops run on it, one inside the other.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>

class QObject;

namespace ui {

class ModalLoop {
 public:
  // A loop shown for `owner` (null: for no window in particular) is about to
  // run; `end` ends it at once (hides its dialog, closes its menu) when the
  // owner's window closes. Made just before the loop runs, kept until it has
  // returned.
  ModalLoop(QWidget* owner, std::function<void()> end);
  ~ModalLoop();
  ModalLoop(const ModalLoop&) = delete;
  ModalLoop& operator=(const ModalLoop&) = delete;

  // Whether the owner's window closed while the loop ran: its answer is to be
  // dropped.
  bool EndedByOwner() const { return ended_by_owner_; }
  // Loops are numbered in the order they begin.
  std::uint64_t Serial() const { return serial_; }

  // The number the next loop to begin will have; a window keeps the one of
  // its making (see DeleteAfterModalLoops).
  static std::uint64_t NextSerial();
  // Loops running now.
  static int Depth();

 private:
  friend void EndModalLoopsOf(const QWidget& window);

  QPointer<QWidget> owner_;
  std::function<void()> end_;
  std::uint64_t serial_;
  bool ended_by_owner_ = false;
};

// Ends, innermost first, every running loop shown for `window` or for a
// widget inside it (its dialogs and their controls included).
void EndModalLoopsOf(const QWidget& window);

// Deletes `object` from the event loop once no loop runs that began at or
// after `since` (at once when none does): the loops that may wait inside the
// object's own code have returned by then.
void DeleteAfterModalLoops(QObject& object, std::uint64_t since);

}  // namespace ui
