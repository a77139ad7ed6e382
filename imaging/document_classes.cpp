#include "imaging/document_classes.h"

#include "app/child_frame.h"
#include "imaging/qvview_doc.h"
#include "imaging/qvview_view.h"

namespace imaging {

CQvViewApp::DocumentClasses ImageDocumentClasses(std::shared_ptr<const DocumentTables> tables) {
  return {[tables] { return std::make_unique<CQvViewDoc>(tables); },
          [] { return std::make_unique<CChildFrame>(); },
          [] { return std::make_unique<CQvViewView>(); }};
}

}  // namespace imaging
