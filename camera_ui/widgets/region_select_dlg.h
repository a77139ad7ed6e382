// The region selection: a frozen picture of the screen, full screen and on
// top, dimmed except for the rectangle being chosen, which a tracker with red
// handles draws, moves and resizes inside a limit (the camera picture). Small
// OK and Cancel buttons sit under the rectangle's bottom-right corner.
//
// It ends with OK (the OK button, a double click inside the rectangle, or a
// right click when nothing is selected) or Cancel (Escape when nothing is
// selected); a right click, Escape or Cancel with a selection drops the
// selection instead. GetSelRect then gives the rectangle in screen
// coordinates.
//
// Where the screen cannot be captured (Wayland), the picture is the camera
// window's own picture on black.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QPointer>
#include <functional>

#include "camera_ui/widgets/color_handle_tracker.h"
#include "camera_ui/widgets/region_selector.h"
#include "platform/wintypes.h"

class CBitmapButton;
class QScreen;

class CRegionSelectDlg : public QDialog {
 public:
  static constexpr int kOkButton = 1067;
  static constexpr int kCancelButton = 1031;
  static constexpr UINT kCursor = 228;
  // Half the side of the first rubber band a press makes.
  static constexpr int kFirstBandHalf = 40;
  // The rubber band starts this far from its anchor.
  static constexpr int kBandOffset = 4;
  // A rectangle larger than this both ways gets the buttons.
  static constexpr int kButtonsFrom = 5;

  // `picture_source` is drawn, on black, where the screen cannot be captured.
  explicit CRegionSelectDlg(QWidget* parent, QWidget* picture_source = nullptr);
  ~CRegionSelectDlg() override;

  // The area the selection stays in, screen coordinates (right and bottom
  // exclusive). Before the dialog runs.
  BOOL SetLimitRect(const RECT& limit);
  // The chosen rectangle in screen coordinates; FALSE when it is empty.
  BOOL GetSelRect(RECT* out) const;

  // The screen inside `area` (screen coordinates, clipped to the screen), at
  // half brightness with `dim`; a null picture for an empty area.
  QPixmap GrabScreen(const RECT& area, BOOL dim) const;
  // How the screen is captured (a rectangle of the screen, in its own
  // coordinates): QScreen::grabWindow unless replaced. A capture that gives
  // nothing (Wayland) leaves the picture source on black.
  using ScreenCapture = std::function<QPixmap(QScreen& screen, const QRect& area)>;
  void SetScreenCapture(ScreenCapture capture) { capture_ = std::move(capture); }
  void ShowButtons(BOOL show);
  // The buttons under a corner (dialog coordinates).
  void MoveButtons(QPoint corner);

  // --- state, for tests and the screenshot
  const camera_ui::CColorHandleTracker& Tracker() const { return tracker_; }
  bool HasSelection() const { return has_selection_; }
  bool Dragging() const { return dragging_; }
  CBitmapButton& OkButton() { return *ok_button_; }
  CBitmapButton& CancelButton() { return *cancel_button_; }
  // Where the dialog's (0, 0) is on the virtual desktop.
  QPoint ScreenOrigin() const { return origin_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnInitDialog();
  void OnLButtonDown(QPoint point);
  void OnMouseMove(QPoint point);
  void OnLButtonUp();
  void OnRButtonUp();
  void OnOK();
  void OnCancel();
  void OnCancelButton();
  void ClearSelection();
  void UpdateCursor(QPoint point);
  QScreen* LimitScreen() const;

  QPixmap bright_;
  QPixmap dim_;
  bool dragging_ = false;
  bool has_selection_ = false;
  bool initialised_ = false;
  QRect limit_;  // dialog coordinates, corner points
  QPoint anchor_;
  QPoint origin_;
  QPointer<QWidget> picture_source_;
  ScreenCapture capture_;
  camera_ui::CColorHandleTracker tracker_;
  CBitmapButton* ok_button_;
  CBitmapButton* cancel_button_;
};

namespace camera_ui {

// The camera windows' way of asking for a rectangle: the region selection
// dialog, run through the dialog service, with the window's picture as the
// fallback for a screen that cannot be captured.
class RegionSelectDialogSelector : public RegionSelector {
 public:
  std::optional<QRect> SelectRegion(QWidget* parent, const QRect& limit) override;
};

}  // namespace camera_ui
