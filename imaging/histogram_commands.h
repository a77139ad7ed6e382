// The document's histogram adjustment commands: Stretch, Stretch1, Stretch2,
// Equalize, Normalize, Log and Root run on the worker thread without
// parameters.
#pragma once

#include "imaging/document_tables.h"

namespace imaging {

// Puts the seven operations into the document's operation table.
void AddHistogramOperations(DocumentTables& tables);

}  // namespace imaging
