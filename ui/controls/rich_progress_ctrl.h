// The progress bar of the capture progress dialog: the filled part is a colour
// gradient, the bar can run as a snake, and a centred text (a caption with the
// percentage, say) is written over it in two colours, one over the filled part
// and one over the rest. It answers the progress-bar messages (PBM_*) through
// its handle, and WM_SETTEXT/WM_GETTEXT for its text format.
//
// WM_SETFONT carries a pointer to a QFont in wParam (null: the widget's font),
// WM_GETFONT answers with a pointer to the stored font or 0. User-interface
// thread only.
#pragma once

#include <QWidget>

#include "ui/controls/rich_progress_bar_part.h"
#include "ui/framework/message_window.h"

namespace ui {

class CRichProgressCtrl : public QWidget, public MessageWindow, public CRichProgressBarPart {
  Q_OBJECT

 public:
  explicit CRichProgressCtrl(QWidget* parent = nullptr);
  ~CRichProgressCtrl() override;

  DWORD GetStyle() const override { return style_; }
  // Also repaints.
  void ModifyStyle(DWORD remove, DWORD add) override;

  // A thin sunken frame around the bar (the client area shrinks by a pixel).
  void SetStaticEdge(bool on);

  LRESULT WindowProc(const platform::Message& message) override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  LRESULT OnSetRange(WPARAM, LPARAM range);
  LRESULT OnSetPos(WPARAM position, LPARAM);
  LRESULT OnDeltaPos(WPARAM delta, LPARAM);
  LRESULT OnSetStep(WPARAM step, LPARAM);
  LRESULT OnStepIt(WPARAM, LPARAM);
  LRESULT OnSetRange32(WPARAM lower, LPARAM upper);
  LRESULT OnGetRange(WPARAM want_lower, LPARAM range);
  LRESULT OnGetPos(WPARAM, LPARAM);
  LRESULT OnSetBarColor(WPARAM second, LPARAM first);
  LRESULT OnSetBkColor(WPARAM, LPARAM colour);
  LRESULT OnSetText(WPARAM, LPARAM text);
  LRESULT OnGetText(WPARAM size, LPARAM buffer);
  LRESULT OnGetTextLength(WPARAM, LPARAM);
  LRESULT OnSetFont(WPARAM font, LPARAM redraw);
  LRESULT OnGetFont(WPARAM, LPARAM);

  bool static_edge_ = false;
};

}  // namespace ui
