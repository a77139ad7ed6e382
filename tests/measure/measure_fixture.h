// What every test of the measurement library starts from: the library's
// dialogs answered by a script, the program's calibrations as a fresh profile
// has them, and the tool back on Select.
#pragma once

#include <gtest/gtest.h>

#include <QSettings>

#include "app/measure_hooks.h"
#include "measure/calibration_store.h"
#include "measure/qv_measure.h"
#include "ui/framework/scripted_dialog_service.h"

namespace measure_test {

inline void ForgetCalibrations() {
  QSettings profile(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QUORVEL"),
                    QStringLiteral("Orvex"));
  profile.remove(QStringLiteral("Measure"));
  profile.sync();
  measure::ProgramCalibrations().Reload();
}

inline void BackToSelect() {
  CQvMeasure reset(nullptr);
  CQvMeasure::MenuItemEvent(kMeasureSelect, &reset);
}

}  // namespace measure_test

class MeasureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallMeasureDialogHooks();
    measure_test::ForgetCalibrations();
    measure_test::BackToSelect();
  }

  ui::ScopedScriptedDialogs dialogs_;
};
