// The owner-drawn push button, check box or radio button with an icon that the
// dialogs use for OK, Cancel and the like, and the histogram window for its
// flat toggles. It draws a face in system colours, an icon (with separate
// icons for the pressed/checked and the hover state), a raised, sunken or flat
// edge, small L-shaped corner marks while the mouse is over it or it has the
// focus, and its caption.
//
// The check-box and radio kinds keep their own checked state (BM_SETCHECK /
// BM_GETCHECK through the button's handle); a radio button that becomes
// checked posts WM_ICONBUTTON_UNCHECK to the other controls of its dialog
// group, which clear themselves. It becomes checked before clicked() is
// emitted. User-interface thread only.
#pragma once

#include <QPixmap>
#include <QPushButton>

#include "platform/wintypes.h"
#include "ui/controls/icon_button_layout.h"
#include "ui/framework/message_window.h"

namespace ui {

class CHoverIconButton : public QPushButton, public MessageWindow {
  Q_OBJECT

 public:
  explicit CHoverIconButton(QWidget* parent = nullptr);
  ~CHoverIconButton() override;

  // Takes the kind, push-like, flat and caption alignment from the style a
  // dialog template gives the button.
  void PreSubclassWindow(UINT window_style);
  // The kind, push-like and flat from the style bits; the caption alignment
  // stays.
  void SetButtonStyle(UINT style, BOOL redraw);

  // Icons by resource id. alignment 0x100 left, 0x200 right, anything else
  // centred. A pressed or hover id of 0, or one that cannot be loaded, uses the
  // normal icon. A normal icon that cannot be loaded leaves the button without
  // icons.
  void SetIcons(UINT icon_id, int alignment, UINT pressed_icon_id, UINT hover_icon_id);
  void EnableCornerMarks(BOOL enable) { corner_marks_ = enable != FALSE; }

  // The checked state through the button's own messages.
  int GetCheck() const { return checked_ ? 1 : 0; }
  void SetCheck(int check);

  IconButtonKind Kind() const { return kind_; }
  bool IsPushLike() const { return push_like_; }
  bool IsFlat() const { return flat_; }
  bool HasBorder() const { return border_; }
  bool IsHovering() const { return hover_; }
  UINT TextFormat() const { return text_format_; }
  const RECT& IconRect() const { return icon_rect_; }
  // Where the caption is drawn: the button less its margins and the icon.
  QRect CaptionArea() const;
  // Room for the caption beside (or under) the icon, so a layout never cuts
  // the caption to make room for the icon.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool HasIcon() const { return !normal_icon_.isNull(); }
  // The normal icon's resource id (0 without icons) and its alignment
  // (0x100 left, 0x200 right, 0x300 centred).
  UINT IconId() const { return icon_id_; }
  int IconAlignment() const { return icon_alignment_; }
  void SetMargin(short margin) { margin_ = margin; }
  void SetTextColor(const QColor& color) { text_color_ = color; }

  LRESULT WindowProc(const platform::Message& message) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  LRESULT OnSetCheck(WPARAM check, LPARAM);
  LRESULT OnGetCheck(WPARAM, LPARAM);
  LRESULT OnSetState(WPARAM state, LPARAM);
  LRESULT OnGetState(WPARAM, LPARAM);
  LRESULT OnUncheck(WPARAM, LPARAM);
  void ApplyStyle(UINT style);
  void DrawCornerMarks(QPainter& p, const QRect& item, const QColor& color, int shift) const;
  void DrawCaption(QPainter& p, const RECT& t, const QColor& color) const;
  void PlaceIcon();
  QSize IconAndCaptionSize() const;
  QPixmap LoadIcon(UINT id) const;

  bool checked_ = false;
  bool push_like_ = false;
  IconButtonKind kind_ = IconButtonKind::kPush;
  bool hover_ = false;
  bool pressed_ = false;
  short margin_ = 3;
  QColor text_color_;
  bool border_ = true;
  QPixmap normal_icon_;
  QPixmap pressed_icon_;
  QPixmap hover_icon_;
  RECT icon_rect_{0, 0, 0, 0};
  UINT text_format_;
  int icon_alignment_ = 0x300;
  UINT icon_id_ = 0;
  bool flat_ = false;
  bool corner_marks_ = true;
};

// A dialog's push button with its control id, caption (also its object name)
// and an icon on the left, as the dialogs' OK and Cancel buttons are.
CHoverIconButton* MakeDialogIconButton(QWidget* parent, int id, const QString& caption,
                                       UINT icon_id);

}  // namespace ui
