// Flatfix's window: what to do, Measure and Cancel, and the progress of the
// measurement, which runs on a thread of its own so the window stays alive.
// When it ends (measured, failed or cancelled) the window calls `finished`
// with the outcome and closes.
#pragma once

#include <QDialog>
#include <atomic>
#include <functional>
#include <thread>

#include "tools/flatfix/core/background_measure.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace flatfix {

class FlatfixWindow : public QDialog {
 public:
  using Measure = std::function<MeasureResult(const MeasureProgress&)>;
  using Finished = std::function<void(const MeasureResult&)>;

  FlatfixWindow(Measure measure, Finished finished, QWidget* parent = nullptr);
  ~FlatfixWindow() override;

  void OnMeasure();
  void OnCancel();
  bool Measuring() const { return worker_.joinable(); }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void OnProgress(int done, int total);
  void OnMeasured(const MeasureResult& result);

  Measure measure_;
  Finished finished_;
  QLabel* text_;
  QProgressBar* progress_;
  QPushButton* measure_button_;
  QPushButton* cancel_button_;
  std::atomic<bool> cancel_{false};
  bool ended_ = false;
  std::thread worker_;
};

}  // namespace flatfix
