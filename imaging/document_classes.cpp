/*
 * Bundles the factories for document, frame and view; the lambdas hold the host by reference but
 * share ownership of the tables, so documents share one set.
 */
#include "imaging/document_classes.h"

#include "app/child_frame.h"
#include "imaging/qvview_doc.h"
#include "imaging/qvview_view.h"

namespace imaging {

CQvViewApp::DocumentClasses ImageDocumentClasses(ImagingHost& host,
                                                 std::shared_ptr<const DocumentTables> tables) {
  return {[&host, tables] { return std::make_unique<CQvViewDoc>(host, tables); },
          [] { return std::make_unique<CChildFrame>(); },
          [&host] { return std::make_unique<CQvViewView>(host); }};
}

}  // namespace imaging
