// The exposure-time control: a time read and set as minutes, seconds and
// milliseconds. In display mode it shows the time field (" 00 : 00 . 001")
// with a spin for the picked part and, when asked for, a slider over the
// whole range; a double click on a part or a typed digit opens entry mode, a
// small edit where the part's new value is typed and confirmed with "Y" (or
// Enter) or dropped with "N". A typed value outside the limits is refused and
// stays for correction.
//
// Every change is announced to the parent's window with WM_TIMECHANGE
// (wParam the control's id), posted, so the parent reads GetTimeMs after the
// text has been rewritten; one change brings several. The control has a
// handle of its own, to which its children post their messages.
// User-interface thread only.
#pragma once

#include <QWidget>

#include "camera_ui/core/exposure_time_rules.h"
#include "platform/wintypes.h"
#include "ui/framework/message_window.h"

class CTimeFieldEdit;
class CTimeFieldSlider;
class CTimeFieldSpin;
class QLineEdit;

namespace ui {
class CShadedOwnerButton;
}

class CExposureTimeCtrl : public QWidget, public ui::MessageWindow {
 public:
  // Ids of the children (the spin and "N" share theirs).
  static constexpr int kYesId = 1;
  static constexpr int kNoId = 2;
  static constexpr int kSpinId = 2;
  static constexpr int kEntryEditId = 3;
  static constexpr int kTimeEditId = 4;
  static constexpr int kSliderId = 5;

  CExposureTimeCtrl();
  ~CExposureTimeCtrl() override;

  // Makes the control a visible child of parent over rect, with its
  // children; false (and nothing made) without a parent.
  BOOL Create(QWidget* parent, const QRect& rect, UINT id);

  // Writes the parts, milliseconds first; the minutes are left selected.
  void SetTime(int minutes, int seconds, int milliseconds);
  // Ignored for 100 minutes or more, or for seconds or milliseconds above
  // the limits of the maximum time.
  void SetTimeMs(unsigned ms);
  int GetTimeMs() const;
  // The largest time an entry may produce; the shown time stays.
  void SetMaxTime(int minutes, int seconds, int milliseconds);
  void SetMaxTimeMs(int ms);
  // The part (1 minutes, 2 seconds, 3 milliseconds) the spin and the entry
  // act on.
  static constexpr int kMillisecondPart = 3;
  void SelectPart(int part);
  void EnableControl(BOOL enable);
  // Fills the control, the slider's channel and its thumb.
  void SetBkColor(COLORREF colour);
  void ShowSlider(BOOL show);
  // Height of the time field in display mode.
  void SetEditHeight(int height);
  // TRUE: the time field, the spin and the slider; FALSE: the entry.
  void ShowDisplayMode(BOOL display);
  BOOL IsDisplayMode() const { return display_mode_; }

  // The typed value into its part when the limits allow it (then back to
  // display mode); otherwise nothing changes.
  void ApplyEnteredValue();

  // The children (after Create).
  CTimeFieldEdit& TimeEdit() const { return *time_edit_; }
  CTimeFieldSlider& Slider() const { return *slider_; }
  CTimeFieldSpin& Spin() const { return *spin_; }
  QLineEdit& EntryEdit() const { return *entry_edit_; }
  ui::CShadedOwnerButton& YesButton() const { return *yes_; }
  ui::CShadedOwnerButton& NoButton() const { return *no_; }

  LRESULT WindowProc(const platform::Message& message) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  LRESULT OnTimeChange(WPARAM, LPARAM);
  LRESULT OnEditPart(WPARAM part, LPARAM);
  LRESULT OnDigit(WPARAM character, LPARAM);
  LRESULT OnSyncSlider(WPARAM, LPARAM);
  void OpenEntry(const QString& text);
  void Layout();
  bool FilterEntryKey(QKeyEvent& event);

  camera_ui::TimeParts maximum_{10, 59, 999};
  CTimeFieldEdit* time_edit_ = nullptr;
  CTimeFieldSlider* slider_ = nullptr;
  CTimeFieldSpin* spin_ = nullptr;
  QLineEdit* entry_edit_ = nullptr;
  ui::CShadedOwnerButton* yes_ = nullptr;
  ui::CShadedOwnerButton* no_ = nullptr;
  bool display_mode_ = true;
  COLORREF background_ = RGB(236, 233, 216);
  bool show_slider_ = true;
  int edit_height_ = 20;
};
