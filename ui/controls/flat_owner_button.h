// A flat push button drawn by the program: no edge while idle, a thin raised
// frame while the mouse is over it, a thin sunken frame while it is pressed,
// and a centred, word-wrapped caption. Background and frame are drawn by two
// virtual operations so that subclasses can replace them. A click gives the
// button the focus. User-interface thread only.
#pragma once

#include <QColor>
#include <QPushButton>

namespace ui {

class CFlatOwnerButton : public QPushButton {
  Q_OBJECT

 public:
  explicit CFlatOwnerButton(QWidget* parent = nullptr);
  ~CFlatOwnerButton() override;

  bool IsHovering() const { return hover_; }
  void SetDrawBorder(bool draw) { draw_border_ = draw; }

  // Background and text colours of the three states: "in" (hover or
  // pressed), "out" (idle) and "focus".
  QColor in_background, out_background, focus_background;
  QColor in_text, out_text, focus_text;

 protected:
  virtual void DrawButtonBackground(QPainter& p, const QRect& r);
  virtual void DrawButtonBorder(QPainter& p, const QRect& r);
  // The whole button into p.
  void DrawItem(QPainter& p, const QRect& r);

  bool IsPressed() const { return isDown(); }

  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void EndHover();

  bool hover_ = false;
  bool draw_border_ = true;
};

}  // namespace ui
