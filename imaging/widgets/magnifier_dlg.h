// CMagnifierDlg: a small window that shows the area around the mouse pointer
// of the active image view enlarged by a whole factor from 2 to 8 (4 at
// start), with a red mark at its centre; the caption tells the factor as a
// percentage ("Magnifier-400%").
//
// The view feeds it its mouse points. Each point sets the source rectangle
// about it; a grab copies what the view shows there (overlays and selection
// included), and the next grab waits until the 100 ms repaint timer has shown
// the last one. The magnifier never reads the picture: it renders the view,
// whose painting keeps away from a busy document. It grabs while hidden too.
//
// Maximise and minimise raise and lower the factor and put the window back to
// normal at once; the keys + and - do the same, since window managers differ
// in which of those buttons they offer.
#pragma once

#include <QPixmap>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>

#include "imaging/widgets/qvview_view.h"
#include "platform/wintypes.h"
#include "ui/framework/message_window.h"

class CMagnifierDlg : public QWidget, public MagnifierFeed, public ui::MessageWindow {
 public:
  // 155 x 135 dialog units.
  static constexpr int kClientWidth = 232;
  static constexpr int kClientHeight = 219;
  static constexpr UINT kRepaintTimer = 1;
  static constexpr int kRepaintMs = 100;
  static constexpr UINT SC_MINIMIZE = 0xF020;
  static constexpr UINT SC_MAXIMIZE = 0xF030;

  // The main frame is the parent; the window magnifies its active view.
  explicit CMagnifierDlg(QWidget* parent);
  ~CMagnifierDlg() override;

  // The view the grabs copy; by default the active view of the main frame's
  // active child frame (tests put in their own).
  void SetViewSource(std::function<QWidget*()> source) { view_source_ = std::move(source); }

  void TrackPoint(QPoint client_point) override;
  // Copies the painted part of the source rectangle from the view's client
  // area (the view's ground where the rectangle leaves it). False without a
  // view: the last picture stays.
  BOOL GrabView(QWidget* view);
  // Keeps the factor in 2..8 and shows it in the caption.
  void UpdateTitle();
  // SC_MAXIMIZE raises the factor, SC_MINIMIZE lowers it; true when handled.
  bool OnSysCommand(UINT id);
  void OnTimer(UINT id);

  int Factor() const { return factor_; }
  void SetFactor(int factor) {
    factor_ = factor;
    UpdateTitle();
  }
  const RECT& SourceRect() const { return source_; }
  const RECT& MarkRect() const { return mark_; }
  bool Ready() const { return ready_; }

  LRESULT WindowProc(const platform::Message& message) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Width, height and the mark from the client size.
  void TakeClientSize();
  QWidget* ActiveView() const;

  int factor_ = 4;
  // The factor of the last caption, which the memory's copy was made for.
  int shown_factor_ = 4;
  QPixmap memory_;
  QPoint point_;
  RECT source_{0, 0, 0, 0};
  int width_ = 0;
  int height_ = 0;
  RECT mark_{0, 0, 0, 0};
  bool ready_ = true;
  std::function<QWidget*()> view_source_;
};

namespace imaging {

// The maker through which the Magnifier command makes the window.
std::unique_ptr<QWidget> MakeMagnifierWindow(QWidget* owner);

}  // namespace imaging
