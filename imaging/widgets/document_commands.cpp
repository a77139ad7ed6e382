// The router of the document's image commands, and the worker commands: a
// worker command runs its dialog (when it has parameters), then starts the
// worker with the command's operation from the tables.
#include "imaging/widgets/document_commands.h"

#include <QApplication>

#include "imagekit/ximage.h"
#include "imaging/core/command_rules.h"
#include "imaging/core/worker_commands.h"
#include "imaging/widgets/qvview_doc.h"
#include "ui/framework/command_target.h"
#include "ui/framework/dialog_service.h"
#include "ui/framework/view.h"

namespace imaging {
namespace {

// Searches the three tables in order and returns the first match, or null for an id that none of
// them has.
const DocumentCommandEntry* FindEntry(UINT id) {
  for (auto entries : {DirectCommandEntries(), ViewCommandEntries(), NewDocumentCommandEntries()}) {
    for (const DocumentCommandEntry& entry : entries) {
      if (entry.id == id)
        return &entry;
    }
  }
  return nullptr;
}

bool EntryEnabled(const CQvViewDoc& document, const DocumentCommandEntry& entry) {
  return document.CommandAllowed(entry.id) &&
         (entry.available == nullptr || entry.available(document));
}

bool WorkerEnabled(const CQvViewDoc& document, UINT id) {
  return document.CanStartOperation() && document.CommandAllowed(id) &&
         WorkerCommandReady(document, id);
}

}  // namespace

// A command is ready when its operation is in the tables and, if it needs a dialog, that is there
// too. A missing dialog does not matter to the others.
bool WorkerCommandReady(const CQvViewDoc& document, UINT id) {
  const WorkerCommand* worker = FindWorkerCommand(id);
  return worker != nullptr && document.Tables().Operation(id) != nullptr &&
         (!worker->needs_dialog || document.Tables().Dialog(id) != nullptr);
}

// A null update means run the command; otherwise only its enabled state is set, and a probe
// changes nothing. The return value says whether the id belongs here, so it is true even for a
// disabled command. Worker commands are looked up first and win over a table entry with the same
// id.
bool RouteDocumentCommand(CQvViewDoc& document, UINT id, ui::CommandUpdate* update) {
  if (FindWorkerCommand(id) != nullptr) {
    if (update == nullptr) {
      if (WorkerEnabled(document, id))
        document.RunOperationCommand(id);
    } else if (!update->IsProbe()) {
      update->Enable(WorkerEnabled(document, id));
    }
    return true;
  }
  const DocumentCommandEntry* entry = FindEntry(id);
  if (entry == nullptr)
    return false;
  if (update == nullptr) {
    if (EntryEnabled(document, *entry))
      entry->run(document);
  } else if (!update->IsProbe()) {
    update->Enable(EntryEnabled(document, *entry));
    if (entry->update != nullptr)
      entry->update(document, *update);
  }
  return true;
}

// Falls back to the active window when the document has no view; that can be null as well.
QWidget* DialogParent(const CQvViewDoc& document) {
  ui::View* view = document.GetFirstView();
  return view != nullptr ? static_cast<QWidget*>(view) : QApplication::activeWindow();
}

void ShowKitError(const CxImage& image, const char* command) {
  const char* text = image.GetLastError();
  // The kit's own text comes first. If it is empty, the command name makes the message, as in
  // "Crop: the picture could not be changed."
  ui::AfxMessageBox(*text != '\0' ? QString::fromUtf8(text)
                                  : QStringLiteral("%1: the picture could not be changed.")
                                        .arg(QString::fromLatin1(command)));
}

}  // namespace imaging
