/*
 * Stores and looks up operations and dialogs by command id. An entry holding an empty function is
 * reported as null, just like a missing one, so a caller that gets a pointer can call through it.
 * The pointers refer to map nodes and stay valid while other commands are added.
 */
#include "imaging/core/document_tables.h"

namespace imaging {

void DocumentTables::AddOperation(UINT command, ImageOperation operation) {
  operations_.insert_or_assign(command, std::move(operation));
}

void DocumentTables::AddDialog(UINT command, ParameterDialog dialog) {
  dialogs_.insert_or_assign(command, std::move(dialog));
}

const ImageOperation* DocumentTables::Operation(UINT command) const {
  const auto it = operations_.find(command);
  return it != operations_.end() && it->second ? &it->second : nullptr;
}

const ParameterDialog* DocumentTables::Dialog(UINT command) const {
  const auto it = dialogs_.find(command);
  return it != dialogs_.end() && it->second ? &it->second : nullptr;
}

}  // namespace imaging
