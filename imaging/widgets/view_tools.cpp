// The image view's mouse and keyboard: the pixel readout, the document's
// mouse tool (move, select, zoom, text, tracker, measure), the transparency
// pick, the right-button drags of a selection, the context menu and Esc in
// full screen. While the document is busy only the readout (a blank) and the
// rulers follow the mouse.
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <new>

#include "imagekit/qt/ximage_qt.h"
#include "imagekit/ximage.h"
#include "imaging/widgets/imaging_host.h"
#include "imaging/widgets/qvview_doc.h"
#include "imaging/widgets/qvview_view.h"
#include "measure/qv_measure.h"
#include "platform/clock.h"
#include "ui/framework/frame_window.h"
#include "ui/framework/window_messages.h"
#include "ui/resources/resource_ids.h"

namespace {

constexpr int kReadoutPane = 0;
// The magnifier is fed at most this often.
constexpr std::uint64_t kMagnifierIntervalMs = 50;

POINT ToPoint(QPoint p) {
  return {p.x(), p.y()};
}

}  // namespace

// With stretch on, any point of the client area counts as inside the picture. Otherwise
// image_rect_ is in scrolled coordinates, so the scroll position is added first: point (10, 10)
// with the view scrolled by (0, 200) is tested as (10, 210).
bool CQvViewView::InImageRect(QPoint point) const {
  const CQvViewDoc* doc = GetDocument();
  if (doc == nullptr)
    return false;
  if (doc->stretch)
    return GetClientRect().contains(point);
  const QPoint at = point + GetScrollPosition();
  return image_rect_.Contains(at.x(), at.y());
}

// The pixel must lie inside the picture; OnMouseMove checks that before the call. Rows are shown
// counted from the top but read from the bottom: in a picture 100 rows high, y 0 reads the kit's
// row 99 and is still shown as 0.
QString CQvViewView::ReadoutText(const CxImage& image, QPoint pixel) const {
  const long x = pixel.x();
  const long y = static_cast<long>(image.GetHeight()) - 1 - pixel.y();  // the kit's row
  const BYTE index = image.GetPixelIndex(x, y);
  const RGBQUAD colour = image.GetPixelColor(x, y, true);
  // Without a valid alpha channel, the value comes from the reserved byte of the pixel's palette
  // entry.
  const int alpha =
      image.AlphaIsValid() ? image.AlphaGet(x, y) : image.GetPaletteColor(index).rgbReserved;
  return QString::asprintf("x: %d y: %d  idx: %d", pixel.x(), pixel.y(), index) +
         QString::asprintf("  RGBA: (%d, %d, %d, %d)", colour.rgbRed, colour.rgbGreen,
                           colour.rgbBlue, alpha);
}

// ----- Qt's mouse and keys, as the handlers expect them -----

void CQvViewView::mouseMoveEvent(QMouseEvent* event) {
  OnMouseMove(event->buttons(), event->modifiers(), event->position().toPoint());
}

void CQvViewView::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    // The flag is set before the handler runs and, on release, cleared before it, so the handlers
    // see the button's new state.
    left_down_ = true;
    OnLButtonDown(event->modifiers(), point);
  } else if (event->button() == Qt::RightButton) {
    OnRButtonDown(event->modifiers(), point);
  }
}

void CQvViewView::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    left_down_ = false;
    OnLButtonUp(point);
  } else if (event->button() == Qt::RightButton) {
    OnRButtonUp(point);
  }
}

// Qt sends this in place of the second press of a double click, so OnLButtonDown does not run for
// that press. Its release still reaches OnLButtonUp.
void CQvViewView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton)
    OnLButtonDblClk(event->position().toPoint());
}

void CQvViewView::contextMenuEvent(QContextMenuEvent* event) {
  // The mouse's menu opens on the right button's release; this is the
  // keyboard's menu key.
  if (event->reason() == QContextMenuEvent::Keyboard)
    OnContextMenu(event->globalPos());
}

// One Esc can do both things: cancel a running track and leave full screen. The full-screen
// command is posted, so it runs after this handler has returned. The base class gets every key,
// Esc included.
void CQvViewView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    if (tracker_.IsTracking()) {
      tracker_.CancelTrack();
      update();
    }
    ui::FrameWindow* frame = host_.MainWindow();
    if (frame != nullptr && host_.IsFullScreen())
      PostMessage(frame->GetSafeHwnd(), ui::WM_COMMAND, kFullScreen, 0);
  }
  ui::ScrollView::keyPressEvent(event);
}

// ----- mouse move -----

void CQvViewView::OnMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers keys, QPoint point) {
  CQvViewDoc* doc = GetDocument();
  if (doc == nullptr || doc->GetImage() == nullptr)
    return;
  // The tracker follows the mouse even while the document is busy, since it changes only its own
  // rectangle and not the picture.
  if (tracker_.IsTracking()) {
    tracker_.TrackTo(point);
    update();
  }
  // The single blank stays when the document is busy or the pointer is outside the picture, so the
  // pane does not keep an old readout.
  QString text = QStringLiteral(" ");
  if (!doc->IsBusy()) {
    const CxImage& image = *doc->GetImage();
    const QPoint pixel = WindowToImage(point);
    if (image.IsInside(pixel.x(), pixel.y())) {
      text = ReadoutText(image, pixel);
      // The right-button drag runs only while the left button is up; with both held, the left
      // button's branch is taken. DragMove gets the window point because it scrolls the view,
      // while the selection works in image pixels.
      if (right_drag_.Active() && (buttons & Qt::RightButton) && !(buttons & Qt::LeftButton) &&
          doc->tool_mode == ToolMode::kSelect) {
        DragSelection(pixel);
      } else if (buttons & Qt::LeftButton) {
        if (doc->tool_mode == ToolMode::kMove)
          DragMove(point);
        else if (doc->tool_mode == ToolMode::kSelect)
          DragSelect(keys, pixel);
      }
    }
    if (doc->tool_mode == ToolMode::kMeasure && InImageRect(point)) {
      if (CQvMeasure* measure = doc->GetMeasure())
        measure->OnMouseMove(pixel);
    }
  }
  // The tracker has the first say over the cursor, then the measure tool. Otherwise the cursor is
  // reset only while the left button is up, which keeps the one set by DragMove or DragSelect for
  // the length of the drag.
  if (!tracker_.SetCursor(*this, point)) {
    if (doc->tool_mode == ToolMode::kMeasure)
      setCursor(CQvMeasure::ToolCursor(CQvMeasure::GetCurSelItem()));
    else if (!(buttons & Qt::LeftButton))
      unsetCursor();
  }
  FeedMagnifier(point);
  if (ui::FrameWindow* frame = host_.MainWindow())
    frame->SetPaneText(kReadoutPane, text);
  NotifyRulers(3, GetScrollPosition(), point);
}

// A move is passed on only when more than 50 ms have gone by: after exactly 50 it is dropped,
// after 51 it is sent.
void CQvViewView::FeedMagnifier(QPoint point) {
  const std::uint64_t now = platform::CurrentClock().NowMs();
  if (now - magnifier_last_tick_ <= kMagnifierIntervalMs)
    return;
  if (auto* magnifier = dynamic_cast<MagnifierFeed*>(host_.Magnifier()))
    magnifier->TrackPoint(point);
  // The clock is read again here, so the time TrackPoint itself takes does not count towards the
  // next interval.
  magnifier_last_tick_ = platform::CurrentClock().NowMs();
}

// Works from the anchors OnLButtonDown stored, not from the previous move, so errors cannot add
// up. Pressed at x 100 with scroll 40 and now at x 70, the new scroll is 40 + 100 - 70 = 70, and
// the picture stays under the pointer. A direction in which the picture fits the window is held at
// 0.
void CQvViewView::DragMove(QPoint point) {
  setCursor(Qt::SizeAllCursor);
  const QRect client = GetClientRect();
  const QSize total = GetTotalSize();
  const QPoint moved = move_anchor_scroll_ + move_anchor_point_ - point;
  ScrollToPosition(QPoint(total.width() > client.width() ? moved.x() : 0,
                          total.height() > client.height() ? moved.y() : 0));
  update();
}

// Shift is read at each move: with it the drag spans a rectangle, without it the pixel is added to
// the freehand outline.
void CQvViewView::DragSelect(Qt::KeyboardModifiers keys, QPoint pixel) {
  setCursor(Qt::CrossCursor);
  imaging::SelectionPolygon& selection = GetDocument()->selection;
  if (keys & Qt::ShiftModifier)
    selection.DragRectangle(ToPoint(pixel));
  else
    selection.AddDrawnPoint(ToPoint(pixel));
  update();
}

void CQvViewView::DragSelection(QPoint pixel) {
  right_drag_.MoveTo(GetDocument()->selection, ToPoint(pixel));
  // Tells OnRButtonUp that the points have changed and the mask must be rebuilt; a press without a
  // move leaves the mask alone.
  right_drag_moved_ = true;
  update();
}

// ----- left button -----

void CQvViewView::OnLButtonDown(Qt::KeyboardModifiers keys, QPoint point) {
  CQvViewDoc* doc = GetDocument();
  if (doc == nullptr || doc->IsBusy())
    return;
  CxImage* image = doc->GetImage();
  switch (doc->tool_mode) {
    case ToolMode::kMove:
    case ToolMode::kSelect:
      doc->selection.rectangle = (keys & Qt::ShiftModifier) != 0;
      if (image != nullptr) {
        // The pointer and scroll position at the press are the fixed start that DragMove measures
        // from.
        move_anchor_point_ = point;
        move_anchor_scroll_ = GetScrollPosition();
      }
      break;
    case ToolMode::kZoom:
      // Posted, so the zoom runs after this handler is done. A click meant to pick the transparent
      // colour does not zoom as well.
      if (!doc->pick_transparency)
        PostMessage(GetSafeHwnd(), ui::WM_COMMAND, kZoomIn, 0);
      break;
    case ToolMode::kText:
      // One text a time: the tool is chosen again for the next.
      doc->tool_mode = ToolMode::kNone;
      if (image != nullptr)
        PlaceText(point);
      break;
    case ToolMode::kTracker:
      TrackerDown(point);
      break;
    case ToolMode::kMeasure:
      if (image != nullptr && InImageRect(point)) {
        if (CQvMeasure* measure = doc->GetMeasure())
          measure->OnLButtonDown(WindowToImage(point));
      }
      break;
    default:
      break;
  }
  // The pick comes after the tool's own handling of the press. The flag is cleared first, so one
  // click ends the pick even when it misses the picture. A pick also leaves the drawn outline
  // alone.
  if (doc->pick_transparency) {
    doc->pick_transparency = false;
    PickTransparency(point);
  } else {
    // An ordinary click drops the drawn outline; the picture's own mask stays
    // until it is replaced.
    StopAnts();
    // With the count at 0, a selection drag that starts with this press begins from an empty
    // outline.
    doc->selection.count = 0;
    ants_phase_ = 0;
    update();
  }
}

// Needs a document with a picture, which OnLButtonDown has checked. If the undo step cannot be
// stored, the picture is left as it was.
void CQvViewView::PlaceText(QPoint point) {
  CQvViewDoc* doc = GetDocument();
  if (!doc->SafePushUndo())
    return;
  const QPoint at = WindowToImage(point);
  // The text stops at the picture's edges.
  cximage_qt::DrawStringEx(*doc->GetImage(), at.x(), at.y(), host_.TextToolSettings(), false);
  doc->NoteImageChanged();
  update();
}

void CQvViewView::TrackerDown(QPoint point) {
  // A press outside the tracker draws a new rectangle; on it, moves or
  // resizes the one there is.
  const int hit = tracker_.HitTest(point);
  tracking_rubber_band_ = hit < 0;
  tracker_.BeginTrack(point, hit, true);
  update();
}

// SafePushUndo stands last in the test, so a click outside the picture stores no undo step. The
// row is turned round for the kit: in a picture 200 rows high, y 0 from the top is row 199. Index
// and colour are both taken from that same pixel.
void CQvViewView::PickTransparency(QPoint point) {
  CQvViewDoc* doc = GetDocument();
  CxImage* image = doc->GetImage();
  const QPoint pixel = WindowToImage(point);
  if (image == nullptr || !image->IsInside(pixel.x(), pixel.y()) || !doc->SafePushUndo())
    return;
  const long y = static_cast<long>(image->GetHeight()) - 1 - pixel.y();
  image->SetTransIndex(image->GetPixelIndex(pixel.x(), y));
  image->SetTransColor(image->GetPixelColor(pixel.x(), y, true));
  doc->NoteImageChanged();
  doc->UpdateAllViews(nullptr, 0, nullptr);
}

void CQvViewView::OnLButtonUp(QPoint point) {
  CQvViewDoc* doc = GetDocument();
  if (doc == nullptr)
    return;
  // A track is ended before the busy test, so it cannot outlive the button's release.
  // SelectRectangle makes its own busy test and then leaves the mask alone.
  if (tracker_.IsTracking()) {
    if (tracker_.EndTrack()) {
      // A rectangle drawn upwards or to the left has its corners swapped; they are put in order
      // before SelectRectangle reads the top left and bottom right.
      tracker_.NormalizeRect();
      SelectRectangle(tracker_.Rect());
    } else {
      tracker_.SetRect(QRect());
    }
    OnUpdate(nullptr, 0, nullptr);
    return;
  }
  if (doc->IsBusy())
    return;
  CxImage* image = doc->GetImage();
  if (doc->tool_mode == ToolMode::kSelect && image != nullptr) {
    // An outline that does not close removes the picture's mask. One that does starts the timer of
    // the moving outline and becomes the new mask.
    if (!doc->selection.Close()) {
      image->SelectionDelete();
    } else {
      SetTimer(kSelectionTimer, kAntsIntervalMs);
      ants_running_ = true;
      MakeSelectionMask();
    }
    update();
  }
  if (doc->tool_mode == ToolMode::kMeasure && image != nullptr && InImageRect(point)) {
    if (CQvMeasure* measure = doc->GetMeasure())
      measure->OnLButtonUp(WindowToImage(point));
  }
}

void CQvViewView::OnLButtonDblClk(QPoint point) {
  CQvViewDoc* doc = GetDocument();
  if (doc == nullptr || doc->IsBusy() || doc->GetImage() == nullptr)
    return;
  if (doc->tool_mode == ToolMode::kMeasure && InImageRect(point)) {
    if (CQvMeasure* measure = doc->GetMeasure())
      measure->OnLButtonDblClk(WindowToImage(point));
  }
}

void CQvViewView::MakeSelectionMask() {
  // The callers have checked that there is a document with a picture. KitPoints needs the
  // picture's height to give the points in the kit's rows.
  CQvViewDoc* doc = GetDocument();
  CxImage* image = doc->GetImage();
  const std::vector<POINT> points = doc->selection.KitPoints(static_cast<long>(image->GetHeight()));
  doc->TimeOperation(0);
  // The old mask is cleared first, because the polygon is added to whatever is already selected.
  image->SelectionClear();
  image->SelectionAddPolygon(points.data(), static_cast<long>(points.size()));
  doc->TimeOperation(1);
  doc->UpdateStatusBar();
}

// Returns false and keeps the old mask when there is no picture or the document is busy. The rows
// are turned round for the kit: with height 100, image corners (10, 20) and (30, 50) give left 10,
// top 79, right 30, bottom 49, so top is the larger number.
bool CQvViewView::SelectRectangle(const QRect& client_rect) {
  CQvViewDoc* doc = GetDocument();
  CxImage* image = doc != nullptr ? doc->GetImage() : nullptr;
  if (image == nullptr || doc->IsBusy())
    return false;
  const QPoint a = WindowToImage(client_rect.topLeft());
  const QPoint b = WindowToImage(client_rect.bottomRight());
  const auto h = static_cast<LONG>(image->GetHeight());
  image->SelectionClear();
  image->SelectionAddRect({a.x(), h - a.y() - 1, b.x(), h - b.y() - 1});
  return true;
}

// ----- right button and the menu -----

void CQvViewView::OnRButtonDown(Qt::KeyboardModifiers keys, QPoint point) {
  CQvViewDoc* doc = GetDocument();
  if (doc == nullptr)
    return;
  // Any earlier drag is dropped before the busy test, so one whose release never arrived cannot
  // carry on into this press.
  right_drag_.End();
  right_drag_moved_ = false;
  if (doc->IsBusy())
    return;
  if (doc->tool_mode == ToolMode::kSelect) {
    // Move with Ctrl, turn a rectangle without: decided here, for the whole drag.
    if (doc->GetImage() != nullptr)
      right_drag_.Begin(doc->selection, (keys & Qt::ControlModifier) != 0,
                        ToPoint(WindowToImage(point)));
  } else if (doc->tool_mode == ToolMode::kZoom && !doc->pick_transparency) {
    PostMessage(GetSafeHwnd(), ui::WM_COMMAND, kZoomOut, 0);
  }
}

void CQvViewView::OnRButtonUp(QPoint point) {
  CQvViewDoc* doc = GetDocument();
  if (doc == nullptr)
    return;
  // The mask is rebuilt only if the drag moved, the document is free and at least three points are
  // left, the fewest that enclose an area.
  if (right_drag_.Active()) {
    // The picture's mask follows the points that were moved or turned.
    if (right_drag_moved_ && !doc->IsBusy() && doc->GetImage() != nullptr &&
        doc->selection.count >= 3) {
      MakeSelectionMask();
    }
    // The drag's end opens no menu: a right press on a selection is a drag.
    right_drag_.End();
    right_drag_moved_ = false;
    return;
  }
  OnContextMenu(mapToGlobal(point));
}

// Takes a screen position, from the right button's release or the menu key. The zoom tool has no
// menu, as its right click zooms out, and neither does the start page.
void CQvViewView::OnContextMenu(QPoint screen_point) {
  CQvViewDoc* doc = GetDocument();
  ui::FrameWindow* frame = host_.MainWindow();
  if (doc == nullptr || frame == nullptr || doc->tool_mode == ToolMode::kZoom ||
      right_drag_.Active() || doc->IsStartPage()) {
    return;
  }
  frame->TrackPopupMenu(ui::res::IDR_VIEW_CONTEXT, 0, screen_point, nullptr);
}
