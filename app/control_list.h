// The calibration list of the "Calibrate Table" drop-down: its placeholder
// item "List" expands, each time the menu opens, into one item per
// calibration of the active image document's measurement object, which makes
// that calibration the active one (commands 33003 and up, handled by the
// document). Without an active document or measurement object the
// placeholder shows as itself. Every calibration is offered (the menu scrolls
// when they are many, up to the thousand the document's range of commands
// takes); the active one carries the mark its update handler sets.
#pragma once

#include <optional>
#include <vector>

#include "imaging/widgets/qvview_doc.h"
#include "platform/wintypes.h"
#include "ui/framework/command_bars.h"

class CControlList {
 public:
  static constexpr UINT kPlaceholderId = 32994;
  static constexpr UINT kFirstItemId = CQvViewDoc::kFirstCalibrationCommand;
  static constexpr size_t kMaxItems =
      CQvViewDoc::kLastCalibrationCommand - CQvViewDoc::kFirstCalibrationCommand + 1;

  // The items that replace the placeholder now, or nothing to show it.
  std::optional<std::vector<ui::CommandBars::DynamicItem>> OnCalcDynamicSize() const;

  // Makes the placeholder of the frame's bars expand into the list.
  static void Install(ui::CommandBars& bars);
};
