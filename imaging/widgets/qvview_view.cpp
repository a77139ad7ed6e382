/*
 * Turns a document's state into a scrolled, zoomed picture on screen or paper, and passes layout
 * changes on to the frame around it. OnUpdate copies the picture's size into the view and sets the
 * scroll range, ComputeImageRect derives the picture's rectangle from both, and painting, point
 * conversion and ruler reports all read that rectangle. A paint goes from the bottom up: ground
 * and cached picture, measurement overlay, tracker, selection outline. Worker messages arrive
 * through WindowProc, and the end message leads back into OnUpdate through the document. The
 * picture itself is touched only after a busy check, so the cached size and pixels must be enough
 * in between.
 */
#include "imaging/widgets/qvview_view.h"

#include <QComboBox>
#include <QDockWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeView>
#include <cmath>

#include "imagekit/qt/ximage_qt.h"
#include "imagekit/ximage.h"
#include "imaging/widgets/imaging_host.h"
#include "imaging/widgets/qvview_doc.h"
#include "imaging/widgets/start_page.h"
#include "measure/qv_measure.h"
#include "ui/framework/child_frame.h"
#include "ui/framework/command_bars.h"
#include "ui/framework/command_map.h"
#include "ui/framework/dialog_service.h"
#include "ui/framework/frame_window.h"
#include "ui/framework/message_map.h"
#include "ui/framework/window_messages.h"
#include "ui/resources/resource_ids.h"

namespace {

// Index of the status bar pane that OnProcessProgress writes the percentage to.
constexpr int kProgressPane = 2;
constexpr UINT ID_ZOOM_LIST = 32993;

// Positions of the "Standard" bar's controls that follow the kind of view:
// New is never shown; Save As .. the zoom box only for pictures; the camera
// preview and Del buttons only on the start page.
constexpr int kAlwaysHidden = 0;
// Both ends of each range are inclusive. Position 1 and the positions after 11 are in no range, so
// OnActivateView leaves them as they are.
constexpr int kPictureFirst = 2;
constexpr int kPictureLast = 9;
constexpr int kStartPageFirst = 10;
constexpr int kStartPageLast = 11;

// The geometry functions take plain point and size structs, so Qt values are converted here on the
// way in.
imaging::ViewPoint ToViewPoint(QPoint p) {
  return {p.x(), p.y()};
}

imaging::ViewSize ToViewSize(QSize s) {
  return {s.width(), s.height()};
}

}  // namespace

CQvViewView::CQvViewView(imaging::ImagingHost& host) : host_(host) {
  // Every paint covers the whole window: nothing is erased first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, Qt sends move events only while a button is down.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setContextMenuPolicy(Qt::PreventContextMenu);
  // There is no scroll range until OnUpdate has learned a picture's size.
  SetScrollSizes(QSize(0, 0));
}

// The histogram window is asked to repaint because the document it showed may be going away with
// this view.
CQvViewView::~CQvViewView() {
  if (QWidget* histogram = host_.HistogramWindow())
    histogram->update();
  KillTimer(kSelectionTimer);
}

// Gives null when no document is attached or it is of another type, which is why callers test the
// result before using it.
CQvViewDoc* CQvViewView::GetDocument() const {
  return dynamic_cast<CQvViewDoc*>(ui::View::GetDocument());
}

// Runs its body once per view. Both OnInitialUpdate and OnUpdate call it, so whichever comes first
// with a document attached does the work; a call without a document leaves the flag unset and a
// later one tries again.
void CQvViewView::EnsureCreated() {
  CQvViewDoc* doc = GetDocument();
  if (created_ || doc == nullptr)
    return;
  // Set before the work starts, so that an update triggered from inside, for example by
  // RefreshFirstView, does not build everything a second time.
  created_ = true;
  if (host_.TakeStartPage()) {
    StartPageList& list = host_.StartPage();
    start_page_list_ = list.CreateWindow(this);
    if (start_page_list_ != nullptr) {
      start_page_list_->setGeometry(GetClientRect());
      start_page_list_->show();
    }
    list.Init();
    list.RefreshItems();
    doc->SetStartPage();
    list.AssociateTree(host_.FolderTree());
  } else if (doc->GetMeasure() == nullptr) {
    // Made only when the document has none yet, so a further view on the same document shares the
    // existing object and its measurements.
    auto measure = std::make_unique<CQvMeasure>(this);
    // The document owns the measurement object, so it outlives the question.
    measure->SetFileFolder([doc] { return doc->FileFolder(); });
    doc->show_scale_line = host_.ShowScaleLine();
    measure->ScaleLine(doc->show_scale_line ? 1 : 0);
    doc->SetMeasure(std::move(measure));
  }
  doc->RefreshFirstView();
}

// ----- layout -----

void CQvViewView::ComputeImageRect() {
  // Without a picture the old rectangle stays in place, so code that uses image_rect_ must check
  // image_width_ first, as paintEvent does.
  CQvViewDoc* doc = GetDocument();
  if (doc == nullptr || image_width_ <= 0)
    return;
  image_rect_ = imaging::ComputeImageRect(ToViewSize(GetClientRect().size()), image_width_,
                                          image_height_, doc->zoom);
  NotifyRulers(0, GetScrollPosition(), QPoint(0, 0));
}

// Does nothing unless the document has a picture and the parent frame implements RulerHost. The
// rectangle sent is the one from the last layout, so after a size or zoom change ComputeImageRect
// must run first; it makes this call itself.
void CQvViewView::NotifyRulers(int part, QPoint scroll, QPoint mouse) {
  CQvViewDoc* doc = GetDocument();
  if (doc == nullptr || doc->GetImage() == nullptr)
    return;
  auto* rulers = dynamic_cast<RulerHost*>(GetParentFrame());
  if (rulers == nullptr)
    return;
  rulers->UpdateRulers(part, scroll.x(), scroll.y(), mouse.x(), mouse.y(), image_rect_.left,
                       image_rect_.top, image_rect_.right, image_rect_.bottom, doc->zoom);
  rulers->ShowRulers();
}

// Uses the same size, zoom, stretch flag and scroll position as ImageToWindow, so the two stay
// counterparts. Without a document the point comes back unchanged.
QPoint CQvViewView::WindowToImage(QPoint client) const {
  const CQvViewDoc* doc = GetDocument();
  if (doc == nullptr)
    return client;
  const imaging::ViewPoint p = imaging::WindowToImage(
      ToViewPoint(client), ToViewPoint(GetScrollPosition()), ToViewSize(GetClientRect().size()),
      image_width_, image_height_, doc->zoom, doc->stretch);
  return {p.x, p.y};
}

QPoint CQvViewView::ImageToWindow(QPoint image_point) const {
  const CQvViewDoc* doc = GetDocument();
  if (doc == nullptr)
    return image_point;
  const imaging::ViewPoint p = imaging::ImageToWindow(
      ToViewPoint(image_point), ToViewPoint(GetScrollPosition()),
      ToViewSize(GetClientRect().size()), image_width_, image_height_, doc->zoom, doc->stretch);
  return {p.x, p.y};
}

// ----- updates -----

void CQvViewView::OnInitialUpdate() {
  EnsureCreated();
  ui::ScrollView::OnInitialUpdate();
}

// A changed picture resets the tracker and carries the scroll position over; any other hint only
// refreshes the scroll range and layout, for instance after a zoom. The base class is called last,
// when sizes and rectangle are already current.
void CQvViewView::OnUpdate(ui::View* sender, LPARAM hint, const void* hint_object) {
  EnsureCreated();
  CQvViewDoc* doc = GetDocument();
  if (doc != nullptr) {
    const bool busy = doc->IsBusy();
    // While busy this is what the view knew before the operation began.
    const imaging::ImageSummary summary = doc->Summary();
    // Zero stands for no picture, and the layout and paint code tests for it.
    image_width_ = summary.valid ? summary.width : 0;
    image_height_ = summary.valid ? summary.height : 0;
    // A stretched picture always fits the window, so its scroll range is empty. Otherwise the
    // range is the zoomed size: 800 x 600 at zoom 0.5 gives 400 x 300.
    const QSize zoomed = doc->stretch ? QSize(0, 0)
                                      : QSize(imaging::Zoomed(image_width_, doc->zoom),
                                              imaging::Zoomed(image_height_, doc->zoom));
    if (hint == HINT_IMAGE_CHANGED) {
      // The tracker holds client coordinates drawn over the previous picture, which mean nothing
      // on the new one.
      tracker_.SetRect(QRect());
      if (summary.valid) {
        // Position and total must be read before SetScrollSizes replaces them, because
        // RestoreScroll relates the old position to the old total to find the matching place in
        // the new one.
        const QPoint old_position = GetScrollPosition();
        const QSize old_total = GetTotalSize();
        SetScrollSizes(zoomed);
        const imaging::ViewPoint restored =
            imaging::RestoreScroll(ToViewPoint(old_position), ToViewSize(old_total),
                                   ToViewSize(zoomed), ToViewSize(GetClientRect().size()));
        ScrollToPosition(QPoint(restored.x, restored.y));
      }
      // What needs the picture waits for the worker's end, which updates again.
      if (!busy)
        UpdateForChangedImage(busy);
      ComputeImageRect();
    } else if (summary.valid) {
      SetScrollSizes(zoomed);
      ComputeImageRect();
    }
  }
  ui::ScrollView::OnUpdate(sender, hint, hint_object);
}

// Holds the follow-up work that needs the real picture: it ends the selection animation when the
// selection is gone, hands over the host's JPEG quality and recounts the histogram.
void CQvViewView::UpdateForChangedImage(bool busy) {
  CQvViewDoc* doc = GetDocument();
  CxImage* image = doc != nullptr ? doc->GetImage() : nullptr;
  if (image == nullptr || busy)
    return;
  if (!image->SelectionIsValid())
    StopAnts();
  image->SetJpegQuality(static_cast<BYTE>(host_.JpegQuality()));
  UpdateHistogram(*image);
}

// With no histogram window the stored maximum is zeroed; with a hidden one the old counts stay and
// the costly pass over the pixels is skipped. The caller has already made sure there is a
// document.
void CQvViewView::UpdateHistogram(CxImage& image) {
  CQvViewDoc* doc = GetDocument();
  QWidget* histogram = host_.HistogramWindow();
  if (histogram == nullptr) {
    doc->histogram.largest = 0;
    return;
  }
  if (!histogram->isVisible())
    return;
  imaging::ImageHistogram& h = doc->histogram;
  // Fills the four channel tables and returns the highest count found in them, which the drawing
  // can use as its scale.
  h.largest = image.Histogram(h.red.data(), h.green.data(), h.blue.data(), h.grey.data(), 0);
  histogram->update();
}

// Runs for both losing and gaining activation, but only gaining it changes the main window, so the
// view activated last decides what the shared bars show.
void CQvViewView::OnActivateView(bool activate, ui::View* activated, ui::View* deactivated) {
  ui::FrameWindow* frame = host_.MainWindow();
  CQvViewDoc* doc = GetDocument();
  if (activate && frame != nullptr && doc != nullptr) {
    if (QWidget* histogram = host_.HistogramWindow())
      histogram->update();
    const bool start_page = doc->IsStartPage();
    const std::vector<QAction*> controls = frame->Bars().ToolBarControls(ui::res::IDR_MAINFRAME);
    // Controls are told apart by position alone, so adding or moving a button on that bar means
    // changing the constants above. For a picture, 2 to 9 are shown and 10 to 11 hidden; for the
    // start page it is the reverse.
    for (int i = 0; i < static_cast<int>(controls.size()); ++i) {
      QAction* control = controls[static_cast<std::size_t>(i)];
      if (i == kAlwaysHidden)
        control->setVisible(false);
      else if (i >= kPictureFirst && i <= kPictureLast)
        control->setVisible(!start_page);
      else if (i >= kStartPageFirst && i <= kStartPageLast)
        control->setVisible(start_page);
    }
    // The pane is touched only when its state has to change, so switching between two pictures
    // causes no dock layout work.
    if (QDockWidget* pane = host_.FolderPane()) {
      if (start_page && pane->isHidden()) {
        frame->addDockWidget(Qt::LeftDockWidgetArea, pane);
        pane->show();
      } else if (!start_page && !pane->isHidden()) {
        pane->hide();
      }
    }
    if (!start_page) {
      if (auto* zoom = qobject_cast<QComboBox*>(
              frame->Bars().ToolBarWidget(ui::res::IDR_MAINFRAME, ID_ZOOM_LIST))) {
        // The cast drops the fraction: zoom 1.5 reads "150%" and 0.125 reads "12%".
        const QString text =
            QStringLiteral("%1%").arg(static_cast<int>(static_cast<double>(doc->zoom) * 100));
        if (zoom->isEditable())
          zoom->setEditText(text);
      }
    }
    frame->statusBar()->setVisible(!start_page);
  }
  ui::ScrollView::OnActivateView(activate, activated, deactivated);
}

// ----- messages -----

LRESULT CQvViewView::OnProcessDone(WPARAM, LPARAM) {
  CQvViewDoc* doc = GetDocument();
  if (doc == nullptr)
    return 0;
  // The views take in the new picture first, so they are already up to date behind the error box
  // and when OnOperationDone makes further documents.
  doc->UpdateAllViews(nullptr, HINT_IMAGE_CHANGED);
  doc->UpdateStatusBar();
  const QString error = doc->TakeOperationError();
  if (!error.isEmpty())
    ui::AfxMessageBox(error);
  // A job that makes documents makes them now.
  doc->OnOperationDone();
  // The commands the worker held back are available again: the bars and the
  // keys say so now, not at the next poll.
  if (ui::FrameWindow* frame = host_.MainWindow())
    frame->RequestCommandUpdate();
  return 0;
}

LRESULT CQvViewView::OnProcessProgress(WPARAM percent, LPARAM) {
  if (ui::FrameWindow* frame = host_.MainWindow()) {
    frame->SetPaneText(kProgressPane, QStringLiteral("%1 %").arg(static_cast<int>(percent)));
    frame->update();
  }
  return 0;
}

LRESULT CQvViewView::OnPagesReady(WPARAM, LPARAM) {
  if (CQvViewDoc* doc = GetDocument())
    doc->OpenReadPages();
  return 0;
}

// The message map comes first, then the timer, then the base class. The map's result is tested for
// presence, not value, so a handler that returns 0 still counts as having handled the message.
LRESULT CQvViewView::WindowProc(const platform::Message& message) {
  // Built once and shared by all views; Dispatch gets the view to call the handler on.
  static const ui::MessageMap<CQvViewView> map{
      {WM_PROCESS_DONE, &CQvViewView::OnProcessDone},
      {WM_PROCESS_PROGRESS, &CQvViewView::OnProcessProgress},
      {imaging::WM_PAGES_READY, &CQvViewView::OnPagesReady},
  };
  if (auto result = map.Dispatch(*this, message))
    return *result;
  if (message.msg == ui::WM_TIMER) {
    OnTimer();
    return 0;
  }
  return ui::ScrollView::WindowProc(message);
}

void CQvViewView::OnTimer() {
  // The phase runs from 0 to 7 because the outline's pattern repeats every eight pixels, so the
  // step from 7 back to 0 shows no jump.
  ants_phase_ = (ants_phase_ + 1) % 8;
  update();
}

void CQvViewView::StopAnts() {
  KillTimer(kSelectionTimer);
  ants_running_ = false;
}

bool CQvViewView::OnCmdMsg(UINT id, ui::CommandUpdate* update) {
  // The update range runs from the print id to the preview id, so the direct print id must lie
  // between them to be enabled and disabled along with the others. Commands not listed here go on
  // to the base class.
  static const auto map =
      ui::CommandMap<CQvViewView>()
          .On(ui::res::ID_FILE_PRINT, &CQvViewView::OnFilePrintCommand)
          .On(ui::res::ID_FILE_PRINT_DIRECT, &CQvViewView::OnFilePrintDirectCommand)
          .On(ui::res::ID_FILE_PRINT_PREVIEW, &CQvViewView::OnFilePrintPreviewCommand)
          .OnUpdateRange(ui::res::ID_FILE_PRINT, ui::res::ID_FILE_PRINT_PREVIEW,
                         &CQvViewView::OnUpdatePrint);
  return map.Dispatch(*this, id, update) || ui::ScrollView::OnCmdMsg(id, update);
}

// ----- scrolling, size, focus -----

void CQvViewView::OnHScroll() {
  // Part 2 marks a horizontal move; no mouse position goes with a scroll, so a zero point is sent.
  NotifyRulers(2, GetScrollPosition(), QPoint(0, 0));
}

void CQvViewView::OnVScroll() {
  NotifyRulers(1, GetScrollPosition(), QPoint(0, 0));
}

bool CQvViewView::OnMouseWheel(int delta, QPoint position) {
  NotifyRulers(1, GetScrollPosition(), QPoint(0, 0));
  return ui::ScrollView::OnMouseWheel(delta, position);
}

void CQvViewView::resizeEvent(QResizeEvent* event) {
  // The base class handles the new size first, so the client rectangle read below already allows
  // for it.
  ui::ScrollView::resizeEvent(event);
  if (start_page_list_ != nullptr) {
    start_page_list_->setGeometry(GetClientRect());
    start_page_list_->show();
  }
  ComputeImageRect();
}

void CQvViewView::focusInEvent(QFocusEvent* event) {
  ui::ScrollView::focusInEvent(event);
  // The status bar is shared, so the document whose view gains focus writes its own text there.
  if (CQvViewDoc* doc = GetDocument())
    doc->UpdateStatusBar();
}

// ----- painting -----

void CQvViewView::OnDraw(QPainter& painter) {
  // Only printing draws through here; the screen is painted by paintEvent.
  if (IsPrinting())
    DrawForPrinting(painter);
}

// Brings the cache up to date for the area about to be painted. PaintPicture calls it after its
// own null check on the document. When it returns early, the cache keeps the pixels it had, and
// those are what gets drawn.
void CQvViewView::PrepareCache(const QRect& clip, bool smooth) {
  CQvViewDoc* doc = GetDocument();
  const CxImage* image = doc->GetImage();
  // The picture is read only while no worker changes it.
  if (doc->IsBusy() || image == nullptr || !image->IsValid())
    return;
  // The generation catches a picture whose pixels changed while its size did not; comparing sizes
  // alone would keep showing the old one.
  const std::uint64_t generation = doc->ImageGeneration();
  if (!cache_.IsAttached() || cache_.Generation() != generation ||
      cache_.Width() != static_cast<int>(image->GetWidth()) ||
      cache_.Height() != static_cast<int>(image->GetHeight())) {
    cache_.Attach(*image, generation);
  }
  const QRectF target = doc->stretch ? QRectF(GetClientRect())
                                     : QRectF(image_rect_.left, image_rect_.top,
                                              image_rect_.Width(), image_rect_.Height())
                                           .translated(-GetScrollPosition());
  cache_.Prepare(*image, target, clip, smooth);
}

void CQvViewView::PaintPicture(QPainter& painter, const QRect& clip) {
  CQvViewDoc* doc = GetDocument();
  const QColor background = QColor::fromRgb(kBackground);
  // A missing picture is no reason to stop while the cache is still attached, since the cache can
  // be drawn without it.
  if (doc == nullptr || image_width_ <= 0 || (doc->GetImage() == nullptr && !cache_.IsAttached())) {
    painter.fillRect(clip, background);
    return;
  }
  ComputeImageRect();
  // Exactly 1:1 is drawn without smoothing, whatever the smooth flag says.
  const bool smooth = doc->stretch ? doc->smooth : (doc->zoom != 1.0f && doc->smooth);
  PrepareCache(clip, smooth);
  // Must be the same rectangle that PrepareCache used, or the prepared pixels would not match the
  // place they are drawn. Subtracting the scroll position turns layout coordinates into client
  // ones.
  const QRectF target = doc->stretch ? QRectF(GetClientRect())
                                     : QRectF(image_rect_.left, image_rect_.top,
                                              image_rect_.Width(), image_rect_.Height())
                                           .translated(-GetScrollPosition());
  // The ground shows around the picture, and under it where it is
  // transparent or not converted yet.
  const QRect rows = cache_.VisibleSource(target, clip);
  // All three must hold to leave out the ground: no transparency, some source rows in view, and
  // all those rows converted.
  const bool covered =
      cache_.Opaque() && !rows.isEmpty() && cache_.Ready(rows.top(), rows.bottom());
  // The covered part is cut out to avoid painting those pixels twice. It is one pixel smaller on
  // each side, because rounding outward can take in edge pixels the picture covers only partly: a
  // target from x 20, 60 wide, leaves out columns 21 to 78 only.
  QRegion ground(clip);
  if (covered)
    ground -= target.toAlignedRect().intersected(clip).adjusted(1, 1, -1, -1);
  for (const QRect& r : ground)
    painter.fillRect(r, background);
  cache_.Draw(painter, target, clip, smooth);
}

// The caller must have checked for a document and a positive image width, as the stretched case
// divides by the picture's size.
void CQvViewView::PaintOverlay(QPainter& painter) {
  CQvViewDoc* doc = GetDocument();
  CQvMeasure* measure = doc->GetMeasure();
  if (measure == nullptr)
    return;
  painter.save();
  // The overlay draws in the view's scrolled coordinates.
  if (!doc->stretch)
    painter.translate(-GetScrollPosition());
  if (doc->stretch) {
    // The overlay follows the picture stretched unevenly over the window.
    const QRect client = GetClientRect();
    // Each axis has its own factor: a 500 x 500 picture in a 1000 x 500 window gets 2 and 1.
    measure->SetScale(static_cast<float>(client.width()) / static_cast<float>(image_width_),
                      static_cast<float>(client.height()) / static_cast<float>(image_height_));
  } else {
    measure->SetScale(doc->zoom);
  }
  // The offset is the picture's top left corner in the layout, which is the window's own corner
  // when stretched.
  measure->DrawAllUnit(&painter,
                       doc->stretch ? QSize(0, 0) : QSize(image_rect_.left, image_rect_.top));
  painter.restore();
}

void CQvViewView::PaintSelectionOutline(QPainter& painter) {
  const CQvViewDoc* doc = GetDocument();
  const imaging::SelectionPolygon& selection = doc->selection;
  // Fewer than three points enclose no area.
  if (selection.count < 3)
    return;
  QPainterPath path;
  for (int i = 0; i < selection.count; ++i) {
    const POINT& p = selection.points[static_cast<std::size_t>(i)];
    // Half a pixel moves the line from the pixel's corner to its centre, so a one pixel pen falls
    // on whole pixels.
    const QPointF at = QPointF(ImageToWindow(QPoint(p.x, p.y))) + QPointF(0.5, 0.5);
    if (i == 0)
      path.moveTo(at);
    else
      path.lineTo(at);
  }
  // Four white and four black pixels in turn, moved along by the timer.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setBrush(Qt::NoBrush);
  // The solid white line goes down first and the black dashes over it, so the gaps show white and
  // the outline stands out on both dark and light pictures.
  painter.setPen(QPen(Qt::white, 1));
  painter.drawPath(path);
  QPen dashes(Qt::black, 1);
  dashes.setDashPattern({4, 4});
  // A shrinking offset moves the dashes forward along the path: phase 0 gives 8, a full period and
  // so the same as 0, and phase 3 gives 5.
  dashes.setDashOffset(8 - ants_phase_);
  painter.setPen(dashes);
  painter.drawPath(path);
  painter.restore();
}

void CQvViewView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect client = GetClientRect();
  // The square between the two scroll bars belongs to no one else.
  for (const QRect& r : QRegion(event->rect()) - QRegion(client))
    painter.fillRect(r, QColor::fromRgb(kBackground));
  const QRect clip = event->rect().intersected(client);
  if (clip.isEmpty())
    return;
  // Keeps the picture and everything over it out of the scroll bar corner filled above.
  painter.setClipRect(clip);
  PaintPicture(painter, clip);
  CQvViewDoc* doc = GetDocument();
  // Guards the painters below, which use the document without checking it and rely on a nonzero
  // width.
  if (doc == nullptr || image_width_ <= 0)
    return;
  PaintOverlay(painter);
  // An empty tracker draws nothing.
  tracker_.Draw(painter);
  PaintSelectionOutline(painter);
}

// ----- printing -----

void CQvViewView::DrawForPrinting(QPainter& painter) {
  // Checks again for a picture and a busy worker, since this can be called apart from
  // OnPreparePrinting.
  CQvViewDoc* doc = GetDocument();
  CxImage* image = doc != nullptr ? doc->GetImage() : nullptr;
  if (image == nullptr || !image->IsValid() || doc->IsBusy())
    return;
  const int w = static_cast<int>(image->GetWidth());
  const int h = static_cast<int>(image->GetHeight());
  const QPaintDevice* device = painter.device();
  const imaging::ViewSize printed =
      imaging::PrintedSize(w, h, device->logicalDpiX(), device->logicalDpiY(), doc->zoom);
  // Transparent parts print white: the copy's transparent entry and colour
  // become white before its alpha is flattened over it.
  CxImage copy(*image, true, true, true);
  // Only pictures of up to 8 bits per pixel have a palette, and a negative index means no
  // transparent entry. Working on a copy leaves the document's picture unchanged.
  if (copy.GetTransIndex() >= 0 && copy.GetBpp() <= 8)
    copy.SetPaletteColor(static_cast<BYTE>(copy.GetTransIndex()), 255, 255, 255, 0);
  copy.SetTransColor({255, 255, 255, 0});
  copy.AlphaStrip();
  cximage_qt::Stretch(copy, painter, QRect(0, 0, printed.width, printed.height));
  if (CQvMeasure* measure = doc->GetMeasure()) {
    // The overlay uses one factor for both axes, taken from the width: 800 pixels printed 2400
    // dots wide give 3.
    const float scale = static_cast<float>(printed.width) / static_cast<float>(w);
    measure->SetScale(scale);
    measure->SetInfoFrmZoom(1, scale);
    measure->DrawAllUnit(&painter, QSize(printed.width, printed.height));
    // The print setting is undone here because the screen uses the same measurement object. The
    // scale needs no reset, since PaintOverlay sets it before each drawing.
    measure->SetInfoFrmZoom(0, 1.0f);
  }
}

// Returning false cancels the print job before it starts, under the same conditions that
// OnUpdatePrint uses to disable the commands.
bool CQvViewView::OnPreparePrinting(ui::PrintInfo& info) {
  const CQvViewDoc* doc = GetDocument();
  if (doc == nullptr || doc->GetImage() == nullptr || doc->IsBusy())
    return false;
  return DoPreparePrinting(info);
}

// This and the next two only forward to the inherited print functions, giving the command map
// handlers that are members of this class.
void CQvViewView::OnFilePrintCommand() {
  OnFilePrint();
}

void CQvViewView::OnFilePrintDirectCommand() {
  OnFilePrintDirect();
}

void CQvViewView::OnFilePrintPreviewCommand() {
  OnFilePrintPreview();
}

// Also keeps the commands disabled while a worker runs; OnProcessDone asks for a command update so
// that they come back at once.
void CQvViewView::OnUpdatePrint(ui::CommandUpdate& update) {
  const CQvViewDoc* doc = GetDocument();
  update.Enable(doc != nullptr && doc->GetImage() != nullptr && !doc->IsBusy());
}
