/*
 * Builds the calibration items afresh on each call, going from the application to the main window,
 * the active child, its document and the measurement object. Any of these may be missing, and a
 * null is carried down to a single test at the end.
 */
#include "app/control_list.h"

#include <algorithm>

#include "imaging/widgets/image_document.h"
#include "measure/qv_measure.h"
#include "ui/framework/application.h"
#include "ui/framework/child_frame.h"
#include "ui/framework/mdi_frame_window.h"
#include "ui/framework/view.h"

std::optional<std::vector<ui::CommandBars::DynamicItem>> CControlList::OnCalcDynamicSize() const {
  ui::Application* app = ui::Application::Instance();
  auto* frame = app != nullptr ? dynamic_cast<ui::MdiFrameWindow*>(app->MainWindow()) : nullptr;
  ui::ChildFrame* child = frame != nullptr ? frame->MDIGetActive() : nullptr;
  ImageDocument* document =
      child != nullptr ? AsImageDocument(child->GetActiveDocument()) : nullptr;
  CQvMeasure* measure = document != nullptr ? document->GetMeasure() : nullptr;
  // No measurement object is not the same as no calibrations: the latter returns an empty list,
  // not nullopt.
  if (measure == nullptr)
    return std::nullopt;
  const std::vector<QString>& names = *measure->GetActiveCalibrateList();
  std::vector<ui::CommandBars::DynamicItem> items;
  const size_t count = std::min(names.size(), kMaxItems);
  // The id follows the position in the list: the first name gets 33003, the third 33005.
  for (size_t i = 0; i < count; ++i)
    items.push_back({kFirstItemId + static_cast<UINT>(i), names[i]});
  return items;
}

void CControlList::Install(ui::CommandBars& bars) {
  // The expander makes its own CControlList at each call, so no object has to outlive Install.
  bars.SetExpander(kPlaceholderId, [] { return CControlList().OnCalcDynamicSize(); });
}
