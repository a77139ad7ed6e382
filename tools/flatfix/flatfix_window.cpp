/*
 * Runs the measurement on a worker thread and brings progress and result back as queued calls, so
 * the widgets and ended_ are touched only on the dialog's thread. In the other direction the
 * dialog sets cancel_, which the worker reads at each progress report. The buttons, the close box
 * and the worker all end in OnMeasured, which joins the thread, calls finished_ once and closes
 * the dialog.
 */
#include "tools/flatfix/flatfix_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace flatfix {

FlatfixWindow::FlatfixWindow(Measure measure, Finished finished, QWidget* parent)
    : QDialog(parent),
      measure_(std::move(measure)),
      finished_(std::move(finished)),
      text_(new QLabel(QStringLiteral("Move the sample out of the view, then click Measure."))),
      progress_(new QProgressBar),
      measure_button_(new QPushButton(QStringLiteral("Measure"))),
      cancel_button_(new QPushButton(QStringLiteral("Cancel"))) {
  setObjectName(QStringLiteral("FlatfixWindow"));
  setWindowTitle(QStringLiteral("Flatfix"));
  progress_->setRange(0, 1);
  progress_->setValue(0);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(measure_button_);
  buttons->addWidget(cancel_button_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addWidget(progress_);
  layout->addLayout(buttons);
  measure_button_->setDefault(true);
  connect(measure_button_, &QPushButton::clicked, this, [this] { OnMeasure(); });
  connect(cancel_button_, &QPushButton::clicked, this, [this] { OnCancel(); });
}

FlatfixWindow::~FlatfixWindow() {
  // The flag goes first so that the join waits only until the measurement heeds it. Destroying a
  // std::thread that is still joinable would terminate the program.
  cancel_ = true;
  if (worker_.joinable())
    worker_.join();
}

void FlatfixWindow::OnMeasure() {
  // The thread stays joinable after its function has returned, until OnMeasured joins it, so no
  // second measurement can start in between.
  if (worker_.joinable() || ended_)
    return;
  measure_button_->setEnabled(false);
  worker_ = std::thread([this] {
    const MeasureResult result = measure_([this](int done, int total) {
      QMetaObject::invokeMethod(
          this, [this, done, total] { OnProgress(done, total); }, Qt::QueuedConnection);
      return !cancel_.load();
    });
    // This must be queued: OnMeasured joins the worker, and a thread cannot join itself. The
    // result is captured by value because the local is gone when the call runs.
    QMetaObject::invokeMethod(
        this, [this, result] { OnMeasured(result); }, Qt::QueuedConnection);
  });
}

void FlatfixWindow::OnCancel() {
  if (worker_.joinable()) {
    // The measurement stops at its next frame and reports itself cancelled.
    cancel_ = true;
    cancel_button_->setEnabled(false);
    return;
  }
  MeasureResult cancelled;
  cancelled.outcome = MeasureOutcome::kCancelled;
  OnMeasured(cancelled);
}

void FlatfixWindow::OnProgress(int done, int total) {
  progress_->setRange(0, total);
  progress_->setValue(done);
}

void FlatfixWindow::OnMeasured(const MeasureResult& result) {
  if (worker_.joinable())
    worker_.join();
  if (ended_)
    return;
  // Set before the callback, which may open a message box and so run a nested event loop; a close
  // during that time must not count as another cancel.
  ended_ = true;
  if (finished_)
    finished_(result);
  accept();
}

void FlatfixWindow::closeEvent(QCloseEvent* event) {
  // The close box is Cancel.
  if (!ended_) {
    // The window has to stay until a running worker has reported. OnMeasured then closes it with
    // ended_ set, which lets a later close event through.
    event->ignore();
    OnCancel();
    return;
  }
  QDialog::closeEvent(event);
}

}  // namespace flatfix
