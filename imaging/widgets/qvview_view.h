// CQvViewView: the view of an image document. It paints the document's
// picture centred (or stretched) at the document's zoom on a grey ground, the
// measurement overlay over it, the tracker and the selection's marching ants;
// prints the picture at its physical size; keeps the scroll bars, the child
// frame's rulers and the main frame's toolbar, zoom box, folder pane and status
// bar in step with the active document; and relays the worker's progress and
// end. The mouse tools (move, select, zoom, text, tracker, measure, the
// transparency pick) and the pixel readout are its mouse handlers.
//
// The first view of a run is not a picture view: it hosts the start page's
// list and marks its document as the start page. Every later view makes its
// document's measurement object.
//
// While the document is busy the view never reads the picture: it paints from
// its cache, uses the sizes it knew, shows a blank readout and ignores tool
// clicks; at the worker's end it catches up.
#pragma once

#include <QPoint>
#include <QRect>
#include <cstdint>

#include "imaging/core/selection_polygon.h"
#include "imaging/core/view_geometry.h"
#include "imaging/widgets/picture_cache.h"
#include "imaging/widgets/ruler_host.h"
#include "ui/framework/rect_tracker.h"
#include "ui/framework/scroll_view.h"

class CQvViewDoc;
class CxImage;

namespace imaging {
class ImagingHost;
}

// The magnifier window follows the mouse over a view (fed at most every 50 ms).
class MagnifierFeed {
 public:
  virtual ~MagnifierFeed() = default;
  virtual void TrackPoint(QPoint client_point) = 0;
};

class CQvViewView : public ui::ScrollView {
 public:
  static constexpr QRgb kBackground = 0xFFBFBFBF;  // RGB(191, 191, 191)
  static constexpr UINT kSelectionTimer = 1;
  static constexpr int kAntsIntervalMs = 333;
  static constexpr int kStartPageListId = 103;
  // Commands the view posts.
  static constexpr UINT kZoomIn = 32786;
  static constexpr UINT kZoomOut = 32787;
  static constexpr UINT kFullScreen = 32872;

  // The host outlives the view.
  explicit CQvViewView(imaging::ImagingHost& host);
  ~CQvViewView() override;

  CQvViewDoc* GetDocument() const;

  // Lays out the picture for the zoom and tells the rulers (part 0).
  void ComputeImageRect();
  const imaging::ImageRect& ImageRect() const { return image_rect_; }
  void NotifyRulers(int part, QPoint scroll, QPoint mouse);
  // The picture pixel under a client point (origin top-left, not clamped).
  QPoint WindowToImage(QPoint client) const;
  // The client point of a picture pixel's corner.
  QPoint ImageToWindow(QPoint image_point) const;
  // The tracker's rectangle becomes the picture's selection: false without a
  // picture (or while busy).
  bool SelectRectangle(const QRect& client_rect);
  const ui::RectTracker& Tracker() const { return tracker_; }
  int AntsPhase() const { return ants_phase_; }
  bool RightDragging() const { return right_drag_.Active(); }
  const imaging::PictureCache& Cache() const { return cache_; }

  void OnInitialUpdate() override;
  void OnUpdate(ui::View* sender, LPARAM hint, const void* hint_object) override;
  void OnActivateView(bool activate, ui::View* activated, ui::View* deactivated) override;
  void OnDraw(QPainter& painter) override;
  // The print path of OnDraw: the picture at its physical size on the device,
  // transparency printed white, then the measurement overlay.
  void DrawForPrinting(QPainter& painter);

  LRESULT OnProcessDone(WPARAM, LPARAM);
  LRESULT OnProcessProgress(WPARAM percent, LPARAM);
  LRESULT OnPagesReady(WPARAM, LPARAM);
  LRESULT WindowProc(const platform::Message& message) override;
  bool OnCmdMsg(UINT id, ui::CommandUpdate* update) override;

 protected:
  bool OnPreparePrinting(ui::PrintInfo& info) override;
  void OnHScroll() override;
  void OnVScroll() override;
  bool OnMouseWheel(int delta, QPoint position) override;

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The start page's list, or the measurement object: once the view has its
  // document.
  void EnsureCreated();
  void UpdateForChangedImage(bool busy);
  void UpdateHistogram(CxImage& image);
  void PrepareCache(const QRect& clip, bool smooth);
  void PaintPicture(QPainter& painter, const QRect& clip);
  void PaintOverlay(QPainter& painter);
  void PaintSelectionOutline(QPainter& painter);
  void OnFilePrintCommand();
  void OnFilePrintDirectCommand();
  void OnFilePrintPreviewCommand();
  void OnUpdatePrint(ui::CommandUpdate& update);
  void OnTimer();

  // Mouse tools (view_tools.cpp).
  void OnMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers keys, QPoint point);
  void OnLButtonDown(Qt::KeyboardModifiers keys, QPoint point);
  void OnLButtonUp(QPoint point);
  void OnLButtonDblClk(QPoint point);
  void OnRButtonDown(Qt::KeyboardModifiers keys, QPoint point);
  void OnRButtonUp(QPoint point);
  void OnContextMenu(QPoint screen_point);
  QString ReadoutText(const CxImage& image, QPoint pixel) const;
  void DragMove(QPoint point);
  void DragSelect(Qt::KeyboardModifiers keys, QPoint point);
  void DragSelection(QPoint point);
  void PlaceText(QPoint point);
  void TrackerDown(QPoint point);
  void PickTransparency(QPoint point);
  void MakeSelectionMask();
  void StopAnts();
  bool InImageRect(QPoint point) const;
  void FeedMagnifier(QPoint point);

  imaging::ImagingHost& host_;
  bool created_ = false;
  imaging::ImageRect image_rect_;
  // The picture's size as the view last saw it (used while busy).
  int image_width_ = 0;
  int image_height_ = 0;
  imaging::PictureCache cache_;
  QWidget* start_page_list_ = nullptr;

  std::uint64_t magnifier_last_tick_ = 0;
  int ants_phase_ = 0;
  bool ants_running_ = false;
  QPoint move_anchor_point_;
  QPoint move_anchor_scroll_;
  ui::RectTracker tracker_{QRect(), ui::RectTracker::kDottedLine | ui::RectTracker::kResizeOutside};
  bool tracking_rubber_band_ = false;
  imaging::SelectionDrag right_drag_;
  bool right_drag_moved_ = false;
  bool left_down_ = false;
};
