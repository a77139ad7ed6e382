// How the measurement library shows its message boxes and dialogs. The
// program points these at its own dialog service, so that tests can answer
// them and see what was shown; members left empty use Qt's own dialogs.
#pragma once

#include <QString>
#include <functional>

#include "measure/calibration.h"

class QDialog;
class QWidget;

namespace measure {

struct DialogHooks {
  // A message box; type holds the Windows MB_ flags; returns the button
  // pressed (1 OK, 2 Cancel ...).
  std::function<int(QWidget* parent, const QString& text, unsigned type)> message_box;
  // Runs a dialog modally: 1 when it was accepted (through accept(), so its
  // checks run), 2 when cancelled.
  std::function<int(QDialog& dialog)> do_modal;
  // Where to save a file; empty when cancelled. patterns: "*.csv".
  std::function<QString(QWidget* parent, const QString& title, const QString& file_name,
                        const QString& description, const QString& patterns)>
      save_file;
};

QVVMEASURE_EXPORT void SetDialogHooks(DialogHooks hooks);

}  // namespace measure
