// The classes of the program's image document template: the image document
// over the tables of image commands the program filled, its frame (with the
// rulers) and its view, each given the application's document host.
// main() and the tests hand them to CQvViewApp::SetDocumentClasses.
#pragma once

#include <memory>

#include "app/qvview_app.h"
#include "imaging/core/document_tables.h"
#include "imaging/widgets/imaging_host.h"

namespace app {

// The documents and views are given the host, which outlives them.
CQvViewApp::DocumentClasses ImageDocumentClasses(
    imaging::ImagingHost& host, std::shared_ptr<const imaging::DocumentTables> tables =
                                    std::make_shared<const imaging::DocumentTables>());

}  // namespace app
