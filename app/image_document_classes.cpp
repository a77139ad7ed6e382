/*
 * Supplies the factories for document, frame and view. The documents share one set of tables,
 * which the first factory keeps alive; the host is held only by reference.
 */
#include "app/image_document_classes.h"

#include "app/child_frame.h"
#include "imaging/widgets/qvview_doc.h"
#include "imaging/widgets/qvview_view.h"

namespace app {

CQvViewApp::DocumentClasses ImageDocumentClasses(
    imaging::ImagingHost& host, std::shared_ptr<const imaging::DocumentTables> tables) {
  return {[&host, tables] { return std::make_unique<CQvViewDoc>(host, tables); },
          [] { return std::make_unique<CChildFrame>(); },
          [&host] { return std::make_unique<CQvViewView>(host); }};
}

}  // namespace app
