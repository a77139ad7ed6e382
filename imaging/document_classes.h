// The classes of the program's image document template: the image document
// over the tables of image commands the program filled, its frame and its view.
// main.cpp and the tests hand them to CQvViewApp::SetDocumentClasses.
#pragma once

#include <memory>

#include "app/qvview_app.h"
#include "imaging/document_tables.h"
#include "imaging/imaging_host.h"

namespace imaging {

// The documents and views are given the host, which outlives them.
CQvViewApp::DocumentClasses ImageDocumentClasses(
    ImagingHost& host,
    std::shared_ptr<const DocumentTables> tables = std::make_shared<const DocumentTables>());

}  // namespace imaging
