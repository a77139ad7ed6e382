// The Measure menu of an image document: the commands that start a tool or an
// action of the document's measurement object, Show Scale Line, and the
// choice of the active calibration from the calibration list.
#include <array>
#include <iterator>

#include "imaging/widgets/qvview_doc.h"
#include "measure/qv_measure.h"
#include "ui/framework/command_target.h"

namespace {

// What a successful command records in the document.
enum class Records {
  kNothing,
  kCodeAndTool,       // the measure code and the tool index the library reports
  kCodeAndToggleKeep  // the measure code; the keep flag turns over
};

// When its menu item is checked (only ever in Measure mode).
enum class Check {
  kNever,
  kRemembered,  // the tool index remembered by the last command or live read
  kLive,        // the library's tool index, read now and remembered
  kKeep         // the keep flag
};

struct MeasureCommand {
  UINT id;
  unsigned code;
  Records records;
  Check check;
  unsigned tool_index;
};

constexpr MeasureCommand kMeasureCommands[] = {
    {32959, kMeasureCalibrate, Records::kNothing, Check::kNever, 0},
    {233, kMeasureCalibrateTable, Records::kNothing, Check::kNever, 0},
    {32969, kMeasureSelect, Records::kCodeAndTool, Check::kRemembered, kToolSelect},
    {32961, kMeasureLine, Records::kCodeAndTool, Check::kLive, kToolLine},
    {32995, kMeasureParallelLine, Records::kCodeAndTool, Check::kLive, kToolParallel},
    {32996, kMeasurePerpendicular, Records::kCodeAndTool, Check::kLive, kToolPerpendicular},
    {32962, kMeasureRectangle, Records::kCodeAndTool, Check::kRemembered, kToolRectangle},
    {32966, kMeasureTwoPointCircle, Records::kCodeAndTool, Check::kRemembered, kToolCircle},
    {32965, kMeasureThreePointCircle, Records::kCodeAndTool, Check::kRemembered, kToolCircle},
    {32997, kMeasureDiameterCircle, Records::kCodeAndTool, Check::kRemembered, kToolDiameterCircle},
    {32998, kMeasureConcentricCircle, Records::kCodeAndTool, Check::kRemembered,
     kToolConcentricCircle},
    {32964, kMeasurePolygon, Records::kCodeAndTool, Check::kRemembered, kToolPolygon},
    {32967, kMeasureAngle, Records::kCodeAndTool, Check::kRemembered, kToolAngle},
    {32973, kMeasureCount, Records::kCodeAndTool, Check::kRemembered, kToolCount},
    {32968, kMeasureRemark, Records::kCodeAndTool, Check::kRemembered, kToolRemark},
    {32985, kMeasureArc, Records::kCodeAndTool, Check::kRemembered, kToolArc},
    {32992, kMeasurePrecision, Records::kNothing, Check::kNever, 0},
    {32970, kMeasureDelete, Records::kCodeAndTool, Check::kRemembered, kToolDelete},
    {32971, kMeasureTable, Records::kNothing, Check::kNever, 0},
    {32972, kMeasureKeepCurrent, Records::kCodeAndToggleKeep, Check::kKeep, 0},
};

const MeasureCommand* FindMeasureCommand(UINT id) {
  for (const MeasureCommand& command : kMeasureCommands) {
    if (command.id == id)
      return &command;
  }
  return nullptr;
}

}  // namespace

std::span<const UINT> CQvViewDoc::MeasureCommandIds() {
  static const auto ids = [] {
    std::array<UINT, std::size(kMeasureCommands)> list{};
    for (std::size_t i = 0; i < list.size(); ++i)
      list[i] = kMeasureCommands[i].id;
    return list;
  }();
  return ids;
}

void CQvViewDoc::OnMeasureCommand(UINT id) {
  const MeasureCommand* command = FindMeasureCommand(id);
  if (command == nullptr || image_ == nullptr)
    return;
  if (CQvMeasure::MenuItemEvent(command->code, measure_.get()) == 0)
    return;
  tool_mode = ToolMode::kMeasure;
  switch (command->records) {
    case Records::kCodeAndTool:
      current_measure_code = static_cast<int>(command->code);
      remembered_tool_index = CQvMeasure::GetCurSelItem();
      break;
    case Records::kCodeAndToggleKeep:
      current_measure_code = static_cast<int>(command->code);
      keep_current_measure = !keep_current_measure;
      break;
    case Records::kNothing:
      break;
  }
}

void CQvViewDoc::OnUpdateMeasureCommand(ui::CommandUpdate& update) {
  const MeasureCommand* command = FindMeasureCommand(update.Id());
  if (command == nullptr)
    return;
  update.Enable(image_ != nullptr);
  if (command->check == Check::kLive)
    remembered_tool_index = CQvMeasure::GetCurSelItem();
  bool checked = false;
  switch (command->check) {
    case Check::kRemembered:
    case Check::kLive:
      checked = remembered_tool_index == command->tool_index;
      break;
    case Check::kKeep:
      checked = keep_current_measure;
      break;
    case Check::kNever:
      break;
  }
  update.SetCheck(tool_mode == ToolMode::kMeasure && checked ? 1 : 0);
}

void CQvViewDoc::OnShowScaleLine() {
  show_scale_line = !show_scale_line;
  // Views made from now on start with it; the documents open keep theirs.
  host_.SetShowScaleLine(show_scale_line);
  if (measure_ != nullptr)
    measure_->ScaleLine(show_scale_line ? 1 : 0);
  UpdateAllViews(nullptr, 0);
}

void CQvViewDoc::OnUpdateShowScaleLine(ui::CommandUpdate& update) {
  update.Enable(image_ != nullptr);
  update.SetCheck(show_scale_line ? 1 : 0);
}

void CQvViewDoc::OnCalibration(UINT id) {
  if (measure_ == nullptr)
    return;
  const unsigned index = id - kFirstCalibrationCommand;
  if (index < measure_->GetActiveCalibrateList()->size()) {
    measure_->SetActiveCalibrateList(index);
    UpdateAllViews(nullptr, 0);
  }
}

// The active calibration's item carries the mark.
void CQvViewDoc::OnUpdateCalibration(ui::CommandUpdate& update) {
  const unsigned index = update.Id() - kFirstCalibrationCommand;
  const bool listed = measure_ != nullptr && index < measure_->GetActiveCalibrateList()->size();
  update.Enable(listed);
  update.SetRadio(listed && index == measure_->ActiveCalibrationIndex());
}
