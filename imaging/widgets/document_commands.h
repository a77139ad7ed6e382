// The image commands of CQvViewDoc: how the document finds a command's
// handler and update handler. The commands live one file per kind:
// worker commands (document_commands.cpp, over the tables' operations and
// dialogs), direct commands (direct_commands.cpp), view and tool commands
// (view_commands.cpp) and the commands that make new documents
// (new_document_commands.cpp). Every command's enable rule is in
// command_rules.h (a worker command's comes from its own entry,
// worker_command.h); a handler asks it again when it runs, since keys reach
// it without the menu's update pass.
#pragma once

#include <span>

#include "platform/wintypes.h"

class CQvViewDoc;
class CxImage;
class QWidget;

namespace ui {
class CommandUpdate;
}

namespace imaging {

struct DocumentCommandEntry {
  UINT id;
  void (*run)(CQvViewDoc& document);
  // What the command needs beyond its enable rule (its dialog); null: nothing.
  bool (*available)(const CQvViewDoc& document);
  // Check marks and the like for the update handler; null: none.
  void (*update)(CQvViewDoc& document, ui::CommandUpdate& update);
};

std::span<const DocumentCommandEntry> DirectCommandEntries();
std::span<const DocumentCommandEntry> ViewCommandEntries();
std::span<const DocumentCommandEntry> NewDocumentCommandEntries();

// Runs the command (update null) or fills its update record; false when the
// id is not one of these commands.
bool RouteDocumentCommand(CQvViewDoc& document, UINT id, ui::CommandUpdate* update);

// Whether a command of the worker has its operation and, when it asks for
// parameters, its dialog.
bool WorkerCommandReady(const CQvViewDoc& document, UINT id);

// ----- shared by the command files -----
// Where a command's dialogs and messages belong: the document's first view.
QWidget* DialogParent(const CQvViewDoc& document);
// The kit's own words for a failure (a plain text when it left none).
void ShowKitError(const CxImage& image, const char* command);

}  // namespace imaging
