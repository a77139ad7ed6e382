// The one place the program fills the image documents' command tables: the
// operations each worker command runs, the dialogs that ask for their
// parameters, and the dialogs of the direct and new-document commands.
// main.cpp calls it once before the documents exist.
#pragma once

#include "imaging/core/document_tables.h"

namespace imaging {

void RegisterDocumentCommands(DocumentTables& tables);

}  // namespace imaging
