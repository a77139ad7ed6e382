#include "imaging/widgets/register_commands.h"

#include "imaging/core/worker_commands.h"

namespace imaging {

void RegisterDocumentCommands(DocumentTables& tables) {
  // Those that ask for parameters stay disabled until their dialogs are
  // added.
  AddWorkerOperations(tables);
}

}  // namespace imaging
