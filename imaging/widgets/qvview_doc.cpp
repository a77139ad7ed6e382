/*
 * Holds one picture with its undo store and carries commands to them. OnCmdMsg offers a command to
 * its own map, the measurement commands, the shared document router and the operation table in
 * turn, then to the base class. Long operations go through StartOperation or StartJob to the
 * worker, and OnOperationDone runs what a job left to do at its end. Methods that read or replace
 * the picture ask IsBusy or CanStartOperation first; while busy, summary_ and undo_count_shown_
 * supply the last values read. Changes raise generation_, by which views can tell that what they
 * cached is old.
 */
#include "imaging/widgets/qvview_doc.h"

#include <QApplication>
#include <new>

#include "imagekit/ximage.h"
#include "imaging/core/page_hand_over.h"
#include "imaging/widgets/document_commands.h"
#include "imaging/widgets/escape_key_watch.h"
#include "imaging/widgets/image_file_types.h"
#include "measure/qv_measure.h"
#include "ui/framework/command_map.h"
#include "ui/framework/dialog_service.h"
#include "ui/framework/frame_window.h"
#include "ui/framework/view.h"
#include "ui/resources/resource_ids.h"
#include "ui/resources/string_table.h"

namespace {

// The main frame's status bar panes the document writes.
constexpr int kTimePane = 2;
constexpr int kFormatPane = 3;
constexpr int kSizePane = 4;

}  // namespace

CQvViewDoc::CQvViewDoc(imaging::ImagingHost& host,
                       std::shared_ptr<const imaging::DocumentTables> tables)
    : host_(host), worker_(std::move(tables)) {}

CQvViewDoc::~CQvViewDoc() {
  // A running operation is asked to stop (a reader of pages may be waiting
  // for its pages to be taken); the image and the undo copies go only once
  // neither thread touches them any more.
  if (page_reading_)
    page_reading_->hand_over->Cancel();
  worker_.Stop();
  image_.reset();
  measure_.reset();
}

// While busy the call has no effect and gives no sign of it: the picture passed in is destroyed
// with the parameter. No undo copy is made of the picture being replaced.
void CQvViewDoc::SetImage(std::unique_ptr<CxImage> image) {
  if (IsBusy())
    return;
  image_ = std::move(image);
  ++generation_;
}

void CQvViewDoc::SetStartPage() {
  start_page_ = true;
  SetTitle(QStringLiteral("Start Page"));
}

void CQvViewDoc::SetMeasure(std::unique_ptr<CQvMeasure> measure) {
  measure_ = std::move(measure);
}

// The kept summary is refreshed only by calls made while idle, so a busy document reports what the
// last such call found. A missing or invalid picture is kept as well, as a summary with valid
// false.
imaging::ImageSummary CQvViewDoc::Summary() const {
  if (IsBusy())
    return summary_;
  imaging::ImageSummary summary;
  if (image_ && image_->IsValid()) {
    summary.valid = true;
    summary.width = static_cast<int>(image_->GetWidth());
    summary.height = static_cast<int>(image_->GetHeight());
    summary.bpp = image_->GetBpp();
    summary.type = image_->GetType();
  }
  summary_ = summary;
  return summary;
}

// Works while busy too, since it goes through Summary. Without a valid picture the panes keep
// their former text. A 640 by 480 picture of 24 bits shows as (640x480x24).
void CQvViewDoc::UpdateStatusBar() {
  const imaging::ImageSummary summary = Summary();
  ui::FrameWindow* frame = host_.MainWindow();
  if (!summary.valid || frame == nullptr)
    return;
  frame->SetPaneText(kSizePane,
                     QString::asprintf("(%dx%dx%d)", summary.width, summary.height, summary.bpp));
  frame->SetPaneText(kFormatPane,
                     imaging::GetTypeDescription(static_cast<int>(summary.type)).left(3));
  frame->SetPaneText(kTimePane, QString::asprintf("Time (s): %.3f", ElapsedSeconds()));
}

void CQvViewDoc::TimeOperation(int stop) {
  if (stop == 0)
    stopwatch_.Start();
  else
    stopwatch_.Stop();
}

// When the base class refuses, the present picture stays.
bool CQvViewDoc::OnNewDocument() {
  if (!ui::Document::OnNewDocument())
    return false;
  image_.reset();
  return true;
}

// True lets the close go on. Once the host is closing, the start page gives way like any other
// document.
bool CQvViewDoc::SaveModified() {
  if (!start_page_ || host_.Closing())
    return true;
  ui::AfxMessageBox(kStrStartPageStays);
  return false;
}

// Call it before changing the picture, as the copy is of the picture as it stands. The push comes
// first: if it throws, generation_ and the shown count are still the old ones. Without a picture
// nothing is stored, yet the generation still rises.
void CQvViewDoc::PushUndo() {
  if (image_)
    undo_.Push(*image_);
  ++generation_;
  undo_count_shown_ = undo_.Count();
}

// Catches only a failed allocation; any other exception passes on to the caller.
bool CQvViewDoc::SafePushUndo() {
  try {
    PushUndo();
  } catch (const std::bad_alloc&) {
    ui::AfxMessageBox(QStringLiteral(
        "Not enough memory to keep an undo copy of the picture; the command did not run."));
    return false;
  }
  return true;
}

// The order of the tests matters: IsBusy is asked before undo_ is touched, because the worker may
// be using the store. Undo is handed image_ itself, and when it returns false the views are not
// told of a change.
void CQvViewDoc::OnEditUndo() {
  if (!image_ || IsBusy() || !undo_.Undo(image_))
    return;
  AfterUndoOrRedo();
}

void CQvViewDoc::OnEditRedo() {
  if (!image_ || IsBusy() || !undo_.Redo(image_))
    return;
  AfterUndoOrRedo();
}

// The generation rises before the views are told, so a view that compares numbers during the
// update already finds the new one.
void CQvViewDoc::AfterUndoOrRedo() {
  ++generation_;
  undo_count_shown_ = undo_.Count();
  UpdateAllViews(nullptr, HINT_IMAGE_CHANGED);
  UpdateStatusBar();
}

void CQvViewDoc::OnUpdateEditUndo(ui::CommandUpdate& update) {
  // While busy the worker owns the store: the count shown is the last one read.
  const bool busy = IsBusy();
  if (!busy)
    undo_count_shown_ = undo_.Count();
  // busy is tested before CanUndo, so the store is not read while the worker owns it.
  update.Enable(image_ != nullptr && !busy && undo_.CanUndo());
  update.SetText(
      QStringLiteral("%1 (%2)\tCtrl+Z").arg(ui::res::LoadString(kStrUndo)).arg(undo_count_shown_));
}

void CQvViewDoc::OnUpdateEditRedo(ui::CommandUpdate& update) {
  update.Enable(image_ != nullptr && !IsBusy() && undo_.CanRedo());
}

void CQvViewDoc::OnFileSaveAs() {
  DoSave({}, true);
}

void CQvViewDoc::OnUpdateFileSave(ui::CommandUpdate& update) {
  // Files are written only through Save As.
  update.Enable(false);
}

void CQvViewDoc::OnUpdateFileSaveAs(ui::CommandUpdate& update) {
  update.Enable(image_ != nullptr && !IsBusy());
}

void CQvViewDoc::OnUpdateOperationCommand(ui::CommandUpdate& update) {
  update.Enable(CanStartOperation());
}

// A null update means run the command; otherwise the call asks for its state. The first taker
// wins, so an id known both to the document router and to the operation table goes to the router.
// The two static maps are built at the first call and serve all documents, which is why Dispatch
// is given *this.
bool CQvViewDoc::OnCmdMsg(UINT id, ui::CommandUpdate* update) {
  static const auto map =
      ui::CommandMap<CQvViewDoc>()
          .On(ui::res::ID_EDIT_UNDO, &CQvViewDoc::OnEditUndo)
          .OnUpdate(ui::res::ID_EDIT_UNDO, &CQvViewDoc::OnUpdateEditUndo)
          .On(ui::res::ID_EDIT_REDO, &CQvViewDoc::OnEditRedo)
          .OnUpdate(ui::res::ID_EDIT_REDO, &CQvViewDoc::OnUpdateEditRedo)
          .On(ui::res::ID_FILE_SAVE, &CQvViewDoc::OnFileSave)
          .OnUpdate(ui::res::ID_FILE_SAVE, &CQvViewDoc::OnUpdateFileSave)
          .On(ui::res::ID_FILE_SAVE_AS, &CQvViewDoc::OnFileSaveAs)
          .OnUpdate(ui::res::ID_FILE_SAVE_AS, &CQvViewDoc::OnUpdateFileSaveAs)
          .On(kShowScaleLine, &CQvViewDoc::OnShowScaleLine)
          .OnUpdate(kShowScaleLine, &CQvViewDoc::OnUpdateShowScaleLine)
          .OnRange(kFirstCalibrationCommand, kLastCalibrationCommand, &CQvViewDoc::OnCalibration)
          .OnUpdateRange(kFirstCalibrationCommand, kLastCalibrationCommand,
                         &CQvViewDoc::OnUpdateCalibration);
  if (map.Dispatch(*this, id, update))
    return true;
  static const auto measure_map = [] {
    ui::CommandMap<CQvViewDoc> commands;
    // Each id is entered as a range of one, because OnMeasureCommand, like OnCalibration, takes
    // the id as its argument.
    for (const UINT command : MeasureCommandIds()) {
      commands.OnRange(command, command, &CQvViewDoc::OnMeasureCommand)
          .OnUpdate(command, &CQvViewDoc::OnUpdateMeasureCommand);
    }
    return commands;
  }();
  if (measure_map.Dispatch(*this, id, update))
    return true;
  // The image commands: worker, direct, view and new-document commands.
  if (imaging::RouteDocumentCommand(*this, id, update))
    return true;
  // Any other command the operation table knows runs on the worker.
  if (Tables().Operation(id) != nullptr) {
    // A probe gets true with no state set; only a real update has its enabled state filled in.
    if (update == nullptr)
      RunOperationCommand(id);
    else if (!update->IsProbe())
      OnUpdateOperationCommand(*update);
    return true;
  }
  return ui::Document::OnCmdMsg(id, update);
}

// Without a view the target is null. Both start methods call this first, so that the worker's
// messages go to the view that is first at that moment.
void CQvViewDoc::RefreshFirstView() {
  ui::View* view = GetFirstView();
  worker_.SetTarget(view != nullptr ? view->GetSafeHwnd() : nullptr);
}

bool CQvViewDoc::StartOperation(UINT command, const imaging::OperationParams& params) {
  if (!CanStartOperation())
    return false;
  RefreshFirstView();
  // While it runs, the undo label shows the count from before.
  undo_count_shown_ = undo_.Count();
  // CanStartOperation has made sure that image_ is not null. Once the worker has started, the
  // picture and the undo store are its own until IsBusy turns false, so the count had to be read
  // before.
  return worker_.Start({command, params}, *image_, undo_, stopwatch_);
}

void CQvViewDoc::RunOperationCommand(UINT command) {
  // Keys reach here without the update pass: the rule is checked again.
  if (!CanStartOperation())
    return;
  imaging::OperationParams params{};
  if (const imaging::ParameterDialog* dialog = Tables().Dialog(command)) {
    ui::View* view = GetFirstView();
    QWidget* parent = view != nullptr ? static_cast<QWidget*>(view) : QApplication::activeWindow();
    const std::optional<imaging::OperationParams> answer = (*dialog)(parent, *this);
    // An empty answer means the dialog gave no parameters, and nothing runs. The rule is asked
    // once more because the document's state may have changed while the dialog was open.
    if (!answer || !CanStartOperation())
      return;
    params = *answer;
  }
  // A command without a dialog arrives here with value-initialised parameters.
  StartOperation(command, params);
}

bool CQvViewDoc::StartJob(UINT command, imaging::ImageOperation job,
                          std::function<void()> finished) {
  if (!CanStartOperation())
    return false;
  RefreshFirstView();
  undo_count_shown_ = undo_.Count();
  // Unlike StartOperation, this does not hand over the undo store, since the job leaves the
  // picture as it is.
  if (!worker_.StartJob({command, {}}, std::move(job), *image_, stopwatch_))
    return false;
  // Stored only after a successful start, so a refused job leaves an earlier callback alone. The
  // end of the job cannot overtake this line: OnOperationDone runs on this same thread, later.
  job_finished_ = std::move(finished);
  return true;
}

void CQvViewDoc::OnOperationDone() {
  // An end message that arrives while work is still running must not use up the callback of that
  // work.
  if (IsBusy())
    return;
  // The member is emptied before the call, so the callback runs once and can itself start a job
  // that stores a new one. After an ordinary operation it is normally empty and nothing runs.
  if (auto finished = std::exchange(job_finished_, nullptr))
    finished();
}

imaging::DocumentFacts CQvViewDoc::Facts() const {
  imaging::DocumentFacts facts;
  facts.has_image = image_ != nullptr;
  facts.busy = IsBusy();
  facts.stretch = stretch;
  facts.zoom = zoom;
  // These facts come from the picture, which the worker may be changing, so while busy they keep
  // their defaults. The stretch and zoom settings belong to the document and are filled in either
  // way.
  if (image_ && !facts.busy) {
    facts.selection_valid = image_->SelectionIsValid();
    facts.alpha_valid = image_->AlphaIsValid();
    facts.alpha_palette_valid = image_->AlphaPaletteIsValid();
    facts.trans_index = image_->GetTransIndex();
    facts.num_colors = image_->GetNumColors();
  }
  return facts;
}

// An id without a rule is not allowed.
bool CQvViewDoc::CommandAllowed(UINT id) const {
  const std::optional<imaging::CommandRule> rule = imaging::RuleOf(id);
  return rule && imaging::RuleAllows(*rule, Facts());
}
