#include "imaging/document_classes.h"

#include "imaging/qvview_doc.h"
#include "imaging/qvview_view.h"
#include "ui/framework/child_frame.h"

namespace imaging {

CQvViewApp::DocumentClasses ImageDocumentClasses(std::shared_ptr<const DocumentTables> tables) {
  return {[tables] { return std::make_unique<CQvViewDoc>(tables); },
          [] { return std::make_unique<ui::ChildFrame>(); },
          [] { return std::make_unique<CQvViewView>(); }};
}

}  // namespace imaging
