// The Measure menu's actions that open dialogs: naming a calibration after its
// line, the calibration and measurement tables, and the precision.
#include <QWidget>

#include "measure/calibration_store.h"
#include "measure/measure_dialogs.h"
#include "measure/qv_measure.h"

namespace {

// An empty result means that the name may be used; the dialogs treat it that way too.
QString NameProblem(measure::NameCheck check, const QString& name) {
  switch (check) {
    case measure::NameCheck::kEmpty:
      return QStringLiteral("Enter a name for the calibration.");
    case measure::NameCheck::kTaken:
      return QStringLiteral("A calibration named \"%1\" exists already.").arg(name.trimmed());
    default:
      return {};
  }
}

}  // namespace

void CQvMeasure::Calibrate(double line_pixels) {
  // Calibrating is one line: the program is back on Select whatever happens.
  ToolDone();
  // Written as a negation so that NaN is refused as well; the value is a divisor further down.
  if (!(line_pixels >= 1.0)) {
    measure::ShowMessage(owner_,
                         QStringLiteral("The calibration line must be at least one pixel long."));
    return;
  }
  auto& store = measure::ProgramCalibrations();
  measure::CalibrateDialog dialog(
      owner_, line_pixels, [&store](const QString& name, const QString& length) {
        // Size() is no existing index, so the name is compared with every calibration in the list.
        const QString problem = NameProblem(store.CheckName(name, store.Size()), name);
        if (!problem.isEmpty())
          return problem;
        if (!measure::ParseLength(length))
          return QStringLiteral("The length must be a number above 0.");
        return QString();
      });
  if (measure::RunModal(dialog) != measure::kAccepted)
    return;
  // The dialog hands back text only, so the length it has checked is parsed once more.
  const auto length = measure::ParseLength(dialog.LengthText());
  if (!length)
    return;
  // A length of 50 over a line of 200 pixels gives 0.25 units per pixel. The new calibration
  // becomes active only when the store takes it.
  if (const auto index = store.Add(dialog.Name(), dialog.Unit(), *length / line_pixels))
    SetActiveCalibrateList(static_cast<unsigned>(*index));
}

void CQvMeasure::RunCalibrationTable() {
  auto& store = measure::ProgramCalibrations();
  measure::CalibrationTableDialog::Actions actions;
  actions.active = [this] { return static_cast<std::size_t>(ActiveCalibrationIndex()); };
  actions.activate = [this](std::size_t index) {
    SetActiveCalibrateList(static_cast<unsigned>(index));
  };
  // CheckName gets the row's own index, so a calibration may keep its name or change only the case
  // of its letters.
  actions.rename = [this, &store](std::size_t index, const QString& name) {
    const QString problem = NameProblem(store.CheckName(name, index), name);
    if (problem.isEmpty() && store.Rename(index, name))
      Repaint();
    return problem;
  };
  actions.remove = [this, &store](std::size_t index) {
    if (store.Remove(index))
      Repaint();
  };
  // The actions hold this and the store by reference; the dialog is a local that runs modally, so
  // it is gone before either can be.
  measure::CalibrationTableDialog dialog(owner_, store, std::move(actions));
  measure::RunModal(dialog);
}

void CQvMeasure::RunMeasureTable() {
  // Without a folder function the folder stays empty, and the table then proposes a bare file
  // name.
  const QString folder = file_folder_ ? file_folder_() : QString();
  measure::MeasureTableDialog dialog(owner_, TableRows(), folder);
  measure::RunModal(dialog);
}

void CQvMeasure::RunPrecision() {
  measure::PrecisionDialog dialog(owner_, precision_);
  if (measure::RunModal(dialog) == measure::kAccepted)
    SetPrecision(dialog.Precision());
}
