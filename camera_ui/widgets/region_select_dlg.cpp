/*
 * Freezes the screen in a bright and a half-bright picture and lets the user drag out a rectangle
 * over them. SetLimitRect has to come before the dialog is shown: it picks the screen and the
 * origin that separates screen from dialog coordinates, and OnInitDialog captures that screen at
 * the first show. Mouse events then drive either the first rubber band (dragging_) or the
 * tracker's own move and resize, while has_selection_ decides whether a right click or Escape
 * drops the selection or ends the dialog. Rectangles here hold corner points, so right() and
 * bottom() are exclusive edges.
 */
#include "camera_ui/widgets/region_select_dlg.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <cstdlib>

#include "camera_ui/widgets/bitmap_button.h"
#include "ui/controls/dialog_controls.h"
#include "ui/framework/dialog_service.h"
#include "ui/resources/artwork.h"

using camera_ui::CornerRect;

namespace {

constexpr unsigned kTrackerStyle = 82;  // dotted, resize outside, half-outside handles
constexpr COLORREF kHandleColour = RGB(255, 0, 50);
// Stands until the owner calls SetLimitRect; the constructor applies it.
constexpr RECT kDefaultLimit{300, 100, 900, 600};
constexpr int kCancelWidth = 34;
constexpr int kOkWidth = 58;
constexpr int kButtonHeight = 23;

bool InLimit(const QRect& limit, QPoint p) {
  // Right and bottom are outside, as for any rectangle of the screen.
  return p.x() >= limit.left() && p.x() < limit.right() && p.y() >= limit.top() &&
         p.y() < limit.bottom();
}

// Unlike InLimit this lets the right and bottom edges through: the result is a corner point, and a
// band has to reach the edge to include the last pixel.
QPoint ClampInto(const QRect& limit, QPoint p) {
  return {std::clamp(p.x(), limit.left(), limit.right()),
          std::clamp(p.y(), limit.top(), limit.bottom())};
}

// The rectangle's pixels as Qt counts them (right and bottom exclusive).
QRect PixelRect(const QRect& corners) {
  // Corners (10, 20) and (50, 40) give 40 by 20 pixels; a QRect built from the same two points
  // would count 41 by 21. Normalizing first keeps a band dragged up or left from getting a
  // negative size.
  const QRect r = ui::RectTracker::Normalized(corners);
  return QRect(r.left(), r.top(), r.right() - r.left(), r.bottom() - r.top());
}

}  // namespace

CRegionSelectDlg::CRegionSelectDlg(QWidget* parent, QWidget* picture_source)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      picture_source_(picture_source),
      ok_button_(new CBitmapButton(this)),
      cancel_button_(new CBitmapButton(this)) {
  setObjectName(QStringLiteral("CRegionSelectDlg"));
  setModal(true);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  ui::SetDlgCtrlID(*ok_button_, kOkButton);
  ui::SetDlgCtrlID(*cancel_button_, kCancelButton);
  ok_button_->setText(QStringLiteral("OK"));
  cancel_button_->setText(QStringLiteral("Cancel"));
  connect(ok_button_, &QAbstractButton::clicked, this, [this] { OnOK(); });
  connect(cancel_button_, &QAbstractButton::clicked, this, [this] { OnCancelButton(); });
  tracker_.SetStyle(kTrackerStyle);
  // Right and bottom lie before left and top, so GetSelRect returns FALSE if the dialog is
  // accepted before anything is selected.
  tracker_.SetRect(CornerRect(-1, -2, -3, -4));
  tracker_.SetHandleColor(kHandleColour);
  tracker_.SetCursors(227, 232, 231, 230, 229);
  SetLimitRect(kDefaultLimit);
  setCursor(ui::res::Cursor(kCursor));
}

CRegionSelectDlg::~CRegionSelectDlg() = default;

QScreen* CRegionSelectDlg::LimitScreen() const {
  // limit_ is in dialog coordinates; adding origin_ turns its centre back into a screen point.
  const QPoint centre = (limit_.topLeft() + limit_.bottomRight()) / 2 + origin_;
  if (QScreen* screen = QGuiApplication::screenAt(centre))
    return screen;
  return QGuiApplication::primaryScreen();
}

BOOL CRegionSelectDlg::SetLimitRect(const RECT& limit) {
  // The dialog covers the screen the limit is on; its coordinates start there.
  const QPoint centre((limit.left + limit.right) / 2, (limit.top + limit.bottom) / 2);
  QScreen* screen = QGuiApplication::screenAt(centre);
  if (screen == nullptr)
    screen = QGuiApplication::primaryScreen();
  origin_ = screen != nullptr ? screen->geometry().topLeft() : QPoint(0, 0);
  // On a screen starting at (1920, 0), a limit from x = 2000 to 2400 is stored as 80 to 480.
  // GetSelRect adds the origin again.
  limit_ = CornerRect(limit.left - origin_.x(), limit.top - origin_.y(), limit.right - origin_.x(),
                      limit.bottom - origin_.y());
  tracker_.SetLimitRect(limit_);
  return TRUE;
}

BOOL CRegionSelectDlg::GetSelRect(RECT* out) const {
  const QRect r = tracker_.Rect();
  if (out != nullptr) {
    *out = RECT{r.left() + origin_.x(), r.top() + origin_.y(), r.right() + origin_.x(),
                r.bottom() + origin_.y()};
  }
  // The corners are tested as they stand, so a rectangle still inverted from a drag up or left
  // counts as empty. OnLButtonUp normalizes those large enough for the buttons.
  return r.right() > r.left() && r.bottom() > r.top() ? TRUE : FALSE;
}

QPixmap CRegionSelectDlg::GrabScreen(const RECT& area, BOOL dim) const {
  QScreen* screen = LimitScreen();
  if (screen == nullptr)
    return {};
  const QRect bounds = screen->geometry();
  // Clips to the screen: on one 1920 wide starting at 0, an area from x = 1800 to 2000 leaves 120
  // pixels from 1800.
  const int left = std::max(area.left, bounds.left());
  const int top = std::max(area.top, bounds.top());
  const int width = std::min(bounds.left() + bounds.width(), area.right) - left;
  const int height = std::min(bounds.top() + bounds.height(), area.bottom) - top;
  if (width <= 0 || height <= 0)
    return {};
  const QRect inside(left - bounds.left(), top - bounds.top(), width, height);
  QPixmap picture = capture_ ? capture_(*screen, inside)
                             : screen->grabWindow(0, inside.x(), inside.y(), width, height);
  // A picture of another size counts as a failed capture too, because paintEvent copies from it by
  // dialog coordinates.
  if (picture.isNull() || picture.size() != QSize(width, height)) {
    // No screen capture here: the camera picture on black.
    picture = QPixmap(width, height);
    picture.fill(Qt::black);
    if (picture_source_ != nullptr && picture_source_->isVisible()) {
      QPainter painter(&picture);
      painter.drawPixmap(picture_source_->mapToGlobal(QPoint(0, 0)) - QPoint(left, top),
                         picture_source_->grab());
    }
  }
  if (dim) {
    QPixmap dimmed(picture.size());
    dimmed.fill(Qt::black);
    QPainter painter(&dimmed);
    // Drawn at half opacity over black, a channel value of 200 comes out as 100.
    painter.setOpacity(0.5);
    painter.drawPixmap(0, 0, picture);
    return dimmed;
  }
  return picture;
}

void CRegionSelectDlg::ShowButtons(BOOL show) {
  ok_button_->setVisible(show != 0);
  cancel_button_->setVisible(show != 0);
}

void CRegionSelectDlg::MoveButtons(QPoint corner) {
  // For a corner at x = 500, Cancel covers columns 410 to 443 and OK 443 to 500, so they share one
  // column and OK ends under the corner.
  cancel_button_->setGeometry(corner.x() - 90, corner.y() + 2, kCancelWidth, kButtonHeight);
  ok_button_->setGeometry(corner.x() - 57, corner.y() + 2, kOkWidth, kButtonHeight);
  cancel_button_->update();
  ok_button_->update();
}

// ---- start

void CRegionSelectDlg::showEvent(QShowEvent* event) {
  // Qt sends this event just before the window appears, so the dialog is not in its own pictures.
  // The flag keeps a later show from capturing again.
  if (!initialised_) {
    initialised_ = true;
    OnInitDialog();
  }
  QDialog::showEvent(event);
}

void CRegionSelectDlg::OnInitDialog() {
  QScreen* screen = LimitScreen();
  const QRect bounds = screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
  setGeometry(bounds);
  ShowButtons(FALSE);
  const RECT whole{bounds.left(), bounds.top(), bounds.left() + bounds.width(),
                   bounds.top() + bounds.height()};
  // Both pictures start at the dialog's (0, 0), which lets paintEvent copy a rectangle from the
  // same place it draws it.
  bright_ = GrabScreen(whole, FALSE);
  dim_ = GrabScreen(whole, TRUE);
  cancel_button_->LoadBitmaps(264, 261, 264, 264);
  ok_button_->LoadBitmaps(265, 262, 265, 265);
  activateWindow();
  setFocus();
}

// ---- painting

void CRegionSelectDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // WA_OpaquePaintEvent stops Qt from clearing the background, so the whole area is filled here in
  // case the dimmed picture is null or smaller.
  painter.fillRect(rect(), Qt::black);
  painter.drawPixmap(0, 0, dim_);
  const QRect bright = PixelRect(tracker_.Rect());
  if (!bright.isEmpty() && !bright_.isNull())
    painter.drawPixmap(bright, bright_, bright);
  if (has_selection_)
    tracker_.Draw(painter);
}

// ---- mouse and keys

void CRegionSelectDlg::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    OnLButtonDown(point);
  } else if (event->button() == Qt::RightButton && tracker_.IsTracking()) {
    tracker_.Cancel();
  }
  event->accept();
}

void CRegionSelectDlg::mouseMoveEvent(QMouseEvent* event) {
  OnMouseMove(event->position().toPoint());
  event->accept();
}

void CRegionSelectDlg::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // The release of a tracked move or resize does not pass through OnLButtonUp, so the buttons
    // hidden by the press stay hidden; a double click inside still accepts.
    if (tracker_.IsTracking()) {
      // The track ends with its own release.
      tracker_.End();
      update();
    } else {
      OnLButtonUp();
    }
  } else if (event->button() == Qt::RightButton) {
    OnRButtonUp();
  }
  event->accept();
}

void CRegionSelectDlg::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  // A rectangle too small to leave room between its handles still counts
  // as double-clicked inside.
  const bool inside =
      tracker_.HitTest(point) == ui::RectTracker::kHitMiddle ||
      (has_selection_ && ui::RectTracker::Normalized(tracker_.Rect()).contains(point));
  if (event->button() == Qt::LeftButton && inside)
    OnOK();
  event->accept();
}

void CRegionSelectDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Escape undoes one thing at a time: a running track first, then the selection, and with
    // neither left it rejects the dialog.
    if (tracker_.IsTracking())
      tracker_.Cancel();
    else
      OnCancel();
    event->accept();
    return;
  }
  // Enter does not end the dialog: only the table's ways do.
  event->accept();
}

void CRegionSelectDlg::OnLButtonDown(QPoint point) {
  ShowButtons(FALSE);
  const int hit = tracker_.HitTest(point);
  if (!InLimit(limit_, point))
    return;
  // While a selection stands, a press away from it starts nothing; it has to be dropped before a
  // new band can begin.
  if (hit < 0 && !has_selection_) {
    anchor_ = point;
    dragging_ = true;
    has_selection_ = true;
    // A click without a drag already gives a rectangle of 80 by 80, cut off at the limit: with a
    // limit starting at (300, 100), a press at (320, 110) gives (300, 100) to (360, 150).
    tracker_.SetRect(CornerRect(std::max(point.x() - kFirstBandHalf, limit_.left()),
                                std::max(point.y() - kFirstBandHalf, limit_.top()),
                                std::min(point.x() + kFirstBandHalf, limit_.right()),
                                std::min(point.y() + kFirstBandHalf, limit_.bottom())));
    update();
  } else if (hit >= 0 && has_selection_) {
    tracker_.Track(this, point, true);
    update();
  }
}

void CRegionSelectDlg::OnMouseMove(QPoint point) {
  if (dragging_) {
    const QPoint clamped = ClampInto(limit_, point);
    // The first move replaces the band made by the press: from an anchor at (400, 300) to a
    // pointer at (500, 350) it becomes (404, 304) to (500, 350). Up or left of the anchor the
    // corners are inverted until the release.
    tracker_.SetRect(
        CornerRect(anchor_.x() + kBandOffset, anchor_.y() + kBandOffset, clamped.x(), clamped.y()));
    update();
  } else if (tracker_.IsTracking()) {
    tracker_.Move(point);
  }
  UpdateCursor(point);
  setFocus();
}

void CRegionSelectDlg::OnLButtonUp() {
  dragging_ = false;
  const QRect r = tracker_.Rect();
  // The sizes are taken absolute because the band may be inverted, and it is normalized before its
  // bottom-right corner places the buttons. 6 by 6 gets them, 5 by 100 does not, though it stays
  // selected.
  if (std::abs(r.right() - r.left()) > kButtonsFrom &&
      std::abs(r.bottom() - r.top()) > kButtonsFrom) {
    tracker_.NormalizeRect();
    ShowButtons(TRUE);
    MoveButtons(tracker_.Rect().bottomRight());
  } else {
    ShowButtons(FALSE);
  }
  update();
}

void CRegionSelectDlg::OnRButtonUp() {
  if (has_selection_) {
    ClearSelection();
    ShowButtons(FALSE);
    update();
    return;
  }
  // With nothing selected this accepts an empty rectangle, which SelectRegion reports differently
  // from Cancel.
  OnOK();
}

void CRegionSelectDlg::OnOK() {
  accept();
}

void CRegionSelectDlg::OnCancel() {
  if (!has_selection_) {
    reject();
    return;
  }
  // The buttons keep their state.
  ClearSelection();
  update();
}

// Unlike OnCancel, the button does not close the dialog; it drops the selection and hides the
// buttons.
void CRegionSelectDlg::OnCancelButton() {
  if (!has_selection_)
    return;
  ClearSelection();
  ShowButtons(FALSE);
  update();
}

void CRegionSelectDlg::ClearSelection() {
  has_selection_ = false;
  dragging_ = false;
  // Zero size both ways: GetSelRect calls it empty, and a later left release keeps the buttons
  // hidden.
  tracker_.SetRect(CornerRect(-1, -1, -1, -1));
}

void CRegionSelectDlg::UpdateCursor(QPoint point) {
  const int hit = tracker_.HitTest(point);
  if (hit >= 0 && !dragging_ && has_selection_)
    setCursor(tracker_.CursorFor(hit));
  else
    setCursor(ui::res::Cursor(kCursor));
}

namespace camera_ui {

namespace {

// The selection photographs the screen. A command chosen from a drop-down
// menu starts it while the menu is still up, or its picture is still on the
// screen: the menus go and the windows are drawn again first.
void ClearTheScreenOfMenus(QWidget* parent) {
  constexpr int kMostMenus = 8;  // a menu and its open sub-menus
  // Closing the active popup brings up the menu beneath it, hence the loop; its bound ends it even
  // if a popup refuses to close.
  for (int i = 0; i < kMostMenus; ++i) {
    QWidget* popup = QApplication::activePopupWidget();
    if (popup == nullptr)
      break;
    popup->close();
  }
  if (parent != nullptr)
    parent->window()->repaint();
  QGuiApplication::sync();
}

}  // namespace

std::optional<QRect> RegionSelectDialogSelector::SelectRegion(QWidget* parent, const QRect& limit) {
  ClearTheScreenOfMenus(parent);
  CRegionSelectDlg dialog(parent, parent);
  // Adding the width gives the exclusive edge: 640 pixels from x = 100 end at 740, where
  // QRect::right() would say 739.
  dialog.SetLimitRect(
      RECT{limit.left(), limit.top(), limit.left() + limit.width(), limit.top() + limit.height()});
  if (ui::Dialogs().DoModal(dialog) != ui::IDOK)
    return std::nullopt;
  RECT chosen{};
  // An empty QRect means OK without a rectangle; nullopt is kept for Cancel.
  if (!dialog.GetSelRect(&chosen))
    return QRect();
  return PixelRect(CornerRect(chosen.left, chosen.top, chosen.right, chosen.bottom));
}

}  // namespace camera_ui
