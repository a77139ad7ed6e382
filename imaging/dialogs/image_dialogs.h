// Hands the image commands' dialogs to the document's command tables: the
// dialogs that ask a worker command for its parameters, and those of the
// direct and new-document commands. Each is set up with the start values its
// command gives it, run modally, and turned into the command's parameters on
// OK; Cancel gives nothing back, so the command changes nothing.
#pragma once

#include "imaging/core/document_tables.h"

namespace imaging {

void AddImageDialogs(DocumentTables& tables);

}  // namespace imaging
