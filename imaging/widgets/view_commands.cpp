// The view and tool commands of the image document: stretch and smooth, the
// zoom steps and the zoom box, the magnifier, the mouse tools, Copy and Del.
// They change how the picture is shown, not the picture, and stay available
// while the worker runs; Copy reads the picture and waits for it.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QMimeData>

#include "imagekit/qt/ximage_qt.h"
#include "imaging/core/command_ids.h"
#include "imaging/core/zoom_steps.h"
#include "imaging/widgets/document_commands.h"
#include "imaging/widgets/qvview_doc.h"
#include "imaging/widgets/start_page.h"
#include "ui/framework/command_bars.h"
#include "ui/framework/command_target.h"
#include "ui/framework/dialog_service.h"
#include "ui/framework/frame_window.h"
#include "ui/framework/view.h"
#include "ui/framework/window_messages.h"
#include "ui/resources/resource_ids.h"

namespace imaging {
namespace {

namespace id = command;

constexpr int kZoomPane = 2;

// Null when there is no main window, when the toolbar has no such widget, or when the widget is
// not a combo box. Both callers test for null.
QComboBox* ZoomBox(const ImagingHost& host) {
  ui::FrameWindow* frame = host.MainWindow();
  return frame != nullptr ? qobject_cast<QComboBox*>(
                                frame->Bars().ToolBarWidget(ui::res::IDR_MAINFRAME, id::kZoomBox))
                          : nullptr;
}

// The zoom text goes into the status bar's pane 2 and the zoom box.
void ShowZoomText(const ImagingHost& host, const QString& text) {
  if (ui::FrameWindow* frame = host.MainWindow())
    frame->SetPaneText(kZoomPane, text);
  // Only an editable box has a line edit to take free text such as "150%", so any other kind is
  // passed over.
  if (QComboBox* box = ZoomBox(host); box != nullptr && box->isEditable())
    box->setEditText(text);
}

// Flips the flag and has the views redraw with hint 0; the zoom commands send HINT_IMAGE_CHANGED
// instead.
void OnStretchMode(CQvViewDoc& document) {
  document.stretch = !document.stretch;
  document.UpdateAllViews(nullptr, 0);
}

void OnSmooth(CQvViewDoc& document) {
  document.smooth = !document.smooth;
  document.UpdateAllViews(nullptr, 0);
}

// An empty zoom means there is no further step in that direction: the zoom, the shown text and the
// views all stay as they are. Otherwise the zoom is stored before the views are told, so that they
// draw with the new value.
void ZoomTo(CQvViewDoc& document, std::optional<float> zoom) {
  if (!zoom)
    return;
  document.zoom = *zoom;
  ShowZoomText(document.Host(), QString::fromStdString(ZoomStepText(*zoom)));
  document.UpdateAllViews(nullptr, HINT_IMAGE_CHANGED);
}

void OnZoomIn(CQvViewDoc& document) {
  ZoomTo(document, ZoomInStep(document.zoom));
}

void OnZoomOut(CQvViewDoc& document) {
  ZoomTo(document, ZoomOutStep(document.zoom));
}

// Writes the zoom's text too, as Zoom In and Out do: the box and the status
// bar would otherwise go on showing the zoom before.
void OnNormalViewing(CQvViewDoc& document) {
  ZoomTo(document, 1.0f);
}

// Reads the percent typed into the box. Text that does not parse gives a message and leaves the
// zoom unchanged. The shown text is built from the parsed number and not from ZoomStepText, so 150
// is written back as "150%" to both the box and the status bar.
void OnZoomBox(CQvViewDoc& document) {
  QComboBox* box = ZoomBox(document.Host());
  if (box == nullptr)
    return;
  const std::optional<int> percent = ParseZoomBox(box->currentText().toStdString());
  if (!percent) {
    ui::AfxMessageBox(QStringLiteral("ERROR!"));
    return;
  }
  // Percent to factor: 150 * 0.01 is worked out as a double and then narrowed to the float 1.5.
  document.zoom = static_cast<float>(*percent * 0.01);
  ShowZoomText(document.Host(), QStringLiteral("%1%").arg(*percent));
  document.UpdateAllViews(nullptr, HINT_IMAGE_CHANGED);
}

bool CanMakeMagnifier(const CQvViewDoc& document) {
  return document.Host().CanMakeMagnifier();
}

// The host supplies the window and may return null, in which case nothing is shown.
void OnMagnifier(CQvViewDoc& document) {
  if (QWidget* magnifier = document.Host().MakeMagnifier())
    magnifier->show();
}

// Used for its side effect, not for the command's state: when the document has no picture, an
// existing magnifier is hidden. The update object is left untouched.
void OnUpdateMagnifier(CQvViewDoc& document, ui::CommandUpdate&) {
  QWidget* magnifier = document.Host().Magnifier();
  if (document.GetImage() == nullptr && magnifier != nullptr)
    magnifier->hide();
}

// A template on the mode, so that each tool has a plain function of its own for the table below.
template <ToolMode kMode>
void SetTool(CQvViewDoc& document) {
  document.tool_mode = kMode;
}

template <ToolMode kMode>
void CheckTool(CQvViewDoc& document, ui::CommandUpdate& update) {
  update.SetCheck(document.tool_mode == kMode ? 1 : 0);
}

// The dialog edits a copy of the host's settings. If it returns false, neither the settings nor
// the current tool change. The text tool lasts for one press, after which the view goes back to
// ToolMode::kNone.
void OnToolText(CQvViewDoc& document) {
  ImagingHost& host = document.Host();
  CXTEXTINFO text = host.TextToolSettings();
  if (!document.Tables().command_dialogs.place_text(DialogParent(document), text))
    return;
  host.SetTextToolSettings(text);
  document.tool_mode = ToolMode::kText;
}

// The enabling test of the text tool. OnToolText calls place_text without testing it again, so it
// relies on this check.
bool HasTextDialog(const CQvViewDoc& document) {
  return static_cast<bool>(document.Tables().command_dialogs.place_text);
}

void OnCopy(CQvViewDoc& document) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr)
    return;
  bool placed = false;
  try {
    cximage_qt::CopyToClipboard(*document.GetImage(), *clipboard);
    // Success is judged by reading the clipboard back: the copy counts only if the DIB format is
    // there. Running out of memory on the way ends in the same message.
    const QMimeData* data = clipboard->mimeData();
    placed = data != nullptr && data->hasFormat(QString::fromLatin1(cximage_qt::kDibMimeType));
  } catch (const std::bad_alloc&) {
    placed = false;
  }
  if (!placed)
    ui::AfxMessageBox(QStringLiteral("Unable to set Clipboard data"));
}

// Passes Del on to the start page's list as its own delete command. With no command window there,
// nothing happens.
void OnDel(CQvViewDoc& document) {
  if (HWND list = document.Host().StartPage().CommandWindow())
    SendMessage(list, ui::WM_COMMAND, id::kListDelete, 0);
}

void OnUpdateStretch(CQvViewDoc& document, ui::CommandUpdate& update) {
  update.SetCheck(document.stretch ? 1 : 0);
}

void OnUpdateSmooth(CQvViewDoc& document, ui::CommandUpdate& update) {
  update.SetCheck(document.smooth ? 1 : 0);
}

// Each row holds the command's id, its handler, an enabling test and an update function, with null
// where the command has no such function. The text tool, for example, has both HasTextDialog and a
// check mark, while Zoom In has neither.
constexpr DocumentCommandEntry kViewEntries[] = {
    {id::kStretchMode, OnStretchMode, nullptr, OnUpdateStretch},
    {id::kSmooth, OnSmooth, nullptr, OnUpdateSmooth},
    {id::kZoomIn, OnZoomIn, nullptr, nullptr},
    {id::kZoomOut, OnZoomOut, nullptr, nullptr},
    {id::kNormalViewing, OnNormalViewing, nullptr, nullptr},
    {id::kZoomBox, OnZoomBox, nullptr, nullptr},
    {id::kMagnifier, OnMagnifier, CanMakeMagnifier, OnUpdateMagnifier},
    {id::kToolMove, SetTool<ToolMode::kMove>, nullptr, CheckTool<ToolMode::kMove>},
    {id::kToolSelect, SetTool<ToolMode::kSelect>, nullptr, CheckTool<ToolMode::kSelect>},
    {id::kToolZoom, SetTool<ToolMode::kZoom>, nullptr, CheckTool<ToolMode::kZoom>},
    {id::kToolText, OnToolText, HasTextDialog, CheckTool<ToolMode::kText>},
    {id::kToolTracker, SetTool<ToolMode::kTracker>, nullptr, CheckTool<ToolMode::kTracker>},
    {id::kCopy, OnCopy, nullptr, nullptr},
    {id::kDel, OnDel, nullptr, nullptr},
};

}  // namespace

// The span looks into a constant table with static storage, so it stays valid for the whole run.
std::span<const DocumentCommandEntry> ViewCommandEntries() {
  return kViewEntries;
}

}  // namespace imaging
