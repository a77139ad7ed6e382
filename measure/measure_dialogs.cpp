/*
 * Builds the measuring dialogs and sends their message boxes, modal runs and file questions
 * through one replaceable set of hooks, with Qt's own dialogs as the fallback. The dialogs change
 * no calibration or setting themselves: they offer their input through getters, or call the
 * functions they were given and then show the result. The calibration table reads the live store
 * again after each action, while the measurement table works on rows fixed when it opens. Widgets
 * are children of their dialog, which deletes them.
 */
#include "measure/measure_dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "measure/calibration_store.h"
#include "measure/dialog_hooks.h"

namespace measure {
namespace {

// A function-local static is built on first use, so the hooks can be set at any time, even while
// other static objects are still being built.
DialogHooks& Hooks() {
  static DialogHooks hooks;
  return hooks;
}

constexpr unsigned kWarning = 0x30;  // MB_OK | MB_ICONEXCLAMATION
constexpr int kCancelled = 2;

// The connection calls accept() virtually, so a dialog that overrides it, as CalibrateDialog does,
// gets its checks run by the OK button.
QDialogButtonBox* OkCancel(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

QPushButton* Button(const QString& text, const char* object_name, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QLatin1String(object_name));
  // Push buttons in a QDialog are auto-default otherwise, and Enter in the name field would then
  // press one of them.
  button->setAutoDefault(false);
  return button;
}

QLineEdit* Edit(const char* object_name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QLatin1String(object_name));
  return edit;
}

// The table starts without rows; callers set the row count before they fill cells, because an item
// can only be placed in a row that exists.
QTableWidget* Table(const QStringList& titles, const char* object_name, QWidget* parent) {
  auto* table = new QTableWidget(0, static_cast<int>(titles.size()), parent);
  table->setObjectName(QLatin1String(object_name));
  table->setHorizontalHeaderLabels(titles);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->verticalHeader()->hide();
  table->horizontalHeader()->setStretchLastSection(true);
  return table;
}

// The table takes ownership of the new item and deletes the one it replaces, so refilling the same
// cells does not pile up items.
void SetCell(QTableWidget* table, int row, int column, const QString& text) {
  table->setItem(row, column, new QTableWidgetItem(text));
}

}  // namespace

// Replaces the whole set: a member left empty in the new hooks goes back to Qt's dialog even if it
// was set before.
void SetDialogHooks(DialogHooks hooks) {
  Hooks() = std::move(hooks);
}

int ShowMessage(QWidget* parent, const QString& text) {
  if (Hooks().message_box)
    return Hooks().message_box(parent, text, kWarning);
  // The box has a single OK button, so the answer is the same however it is closed.
  QMessageBox::warning(parent, QString(), text);
  return kAccepted;
}

int RunModal(QDialog& dialog) {
  if (Hooks().do_modal)
    return Hooks().do_modal(dialog);
  // Qt reports a rejected dialog as 0; callers and hooks share the Windows numbering, in which
  // cancel is 2.
  return dialog.exec() == QDialog::Accepted ? kAccepted : kCancelled;
}

QString AskSaveFile(QWidget* parent, const QString& title, const QString& file_name,
                    const QString& description, const QString& patterns) {
  if (Hooks().save_file)
    return Hooks().save_file(parent, title, file_name, description, patterns);
  // Joins description and patterns into Qt's filter form: "CSV files" and "*.csv" become "CSV
  // files (*.csv)".
  return QFileDialog::getSaveFileName(
      parent, title, file_name, description + QStringLiteral(" (") + patterns + QLatin1Char(')'));
}

std::optional<double> ParseLength(const QString& text) {
  const QString trimmed = text.trimmed();
  bool ok = false;
  // The C locale goes first, so "1.5" is one and a half on every system; the system's locale is
  // asked only when that reading fails. Empty text fails both.
  double value = QLocale::c().toDouble(trimmed, &ok);
  if (!ok)
    value = QLocale::system().toDouble(trimmed, &ok);
  // Qt also reads texts such as "inf" and "nan" as numbers, so a successful conversion alone is
  // not enough.
  if (!ok || !std::isfinite(value) || value <= 0.0)
    return std::nullopt;
  return value;
}

// ----- Calibrate -----

CalibrateDialog::CalibrateDialog(QWidget* parent, double line_pixels, Check check)
    : QDialog(parent),
      check_(std::move(check)),
      name_(Edit("name", this)),
      length_(Edit("length", this)),
      unit_(Edit("unit", this)) {
  setWindowTitle(QStringLiteral("Calibrate"));
  unit_->setText(QStringLiteral("um"));
  auto* form = new QFormLayout(this);
  form->addRow(new QLabel(
      QStringLiteral("The line is %1 pixels long.").arg(QString::number(line_pixels, 'f', 2)),
      this));
  form->addRow(QStringLiteral("Name:"), name_);
  form->addRow(QStringLiteral("Length:"), length_);
  form->addRow(QStringLiteral("Unit:"), unit_);
  form->addRow(OkCancel(this));
}

// The check and the caller both use this trimmed text, so the name that was checked is the name
// that gets stored.
QString CalibrateDialog::Name() const {
  return name_->text().trimmed();
}

QString CalibrateDialog::LengthText() const {
  return length_->text();
}

QString CalibrateDialog::Unit() const {
  return unit_->text().trimmed();
}

// Returning without the base call keeps the dialog open with the typed text intact. A dialog
// without a check accepts anything.
void CalibrateDialog::accept() {
  const QString problem = check_ ? check_(Name(), LengthText()) : QString();
  if (!problem.isEmpty()) {
    ShowMessage(this, problem);
    return;
  }
  QDialog::accept();
}

// ----- Calibrate Table -----

CalibrationTableDialog::CalibrationTableDialog(QWidget* parent, const CalibrationStore& store,
                                               Actions actions)
    : QDialog(parent),
      store_(store),
      actions_(std::move(actions)),
      table_(Table({QStringLiteral("Active"), QStringLiteral("Name"),
                    QStringLiteral("Units per pixel"), QStringLiteral("Unit")},
                   "calibrations", this)),
      name_(Edit("name", this)),
      rename_(Button(QStringLiteral("Rename"), "rename", this)),
      delete_(Button(QStringLiteral("Delete"), "delete", this)),
      activate_(Button(QStringLiteral("Activate"), "activate", this)) {
  setWindowTitle(QStringLiteral("Calibrate Table"));
  auto* close = Button(QStringLiteral("Close"), "close", this);
  auto* row = new QHBoxLayout;
  row->addWidget(name_, 1);
  row->addWidget(rename_);
  row->addWidget(delete_);
  row->addWidget(activate_);
  row->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_);
  layout->addLayout(row);
  resize(520, 320);

  // Connected before the first Fill(), whose selection of row 0 then puts that row's name into the
  // field. The signal can also come while Fill() changes the row count, which is why the row goes
  // through ChosenRow() before the store is read.
  connect(table_, &QTableWidget::currentCellChanged, this, [this] {
    if (const auto chosen = ChosenRow())
      name_->setText(store_.At(*chosen).name);
    UpdateButtons();
  });
  connect(rename_, &QPushButton::clicked, this, [this] {
    const auto chosen = ChosenRow();
    if (!chosen)
      return;
    const QString problem = actions_.rename(*chosen, name_->text());
    if (!problem.isEmpty())
      ShowMessage(this, problem);
    // Refilled after a refusal too, so the table shows what the store really holds.
    Fill();
  });
  connect(delete_, &QPushButton::clicked, this, [this] {
    const auto chosen = ChosenRow();
    // Row 0 is "Pixel", which is never removed; the test holds even if the click arrives while the
    // button should be disabled.
    if (chosen && *chosen > 0) {
      actions_.remove(*chosen);
      // Removing an entry moves the later ones up and may change which one is active, so all rows
      // are written again.
      Fill();
    }
  });
  connect(activate_, &QPushButton::clicked, this, [this] {
    if (const auto chosen = ChosenRow()) {
      actions_.activate(*chosen);
      Fill();
    }
  });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  Fill();
}

void CalibrationTableDialog::Fill() {
  // Read before the row count changes, because removing the current row moves the selection.
  const int keep = table_->currentRow();
  const auto& list = store_.List();
  table_->setRowCount(static_cast<int>(list.size()));
  const std::size_t active = actions_.active();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const int row = static_cast<int>(i);
    SetCell(table_, row, 0, i == active ? QStringLiteral("*") : QString());
    SetCell(table_, row, 1, list[i].name);
    SetCell(table_, row, 2, QString::number(list[i].units_per_pixel, 'g', 10));
    SetCell(table_, row, 3, list[i].unit);
  }
  // After the last of four rows is deleted, keep is 3 and the clamp gives 2; on the first fill
  // keep is -1 and gives 0. The upper bound stays at 0 or more only because the store always holds
  // "Pixel".
  table_->setCurrentCell(std::clamp(keep, 0, table_->rowCount() - 1), 1);
  // Setting the cell that is already current sends no signal, so the buttons are updated here as
  // well.
  UpdateButtons();
}

void CalibrationTableDialog::UpdateButtons() {
  const auto chosen = ChosenRow();
  // "Pixel" is the reference every list keeps as it is.
  rename_->setEnabled(chosen && *chosen > 0);
  delete_->setEnabled(chosen && *chosen > 0);
  // Unlike renaming and deleting, activating is open to "Pixel" too: that is how the user returns
  // to plain pixels.
  activate_->setEnabled(chosen.has_value());
}

// The current row is -1 when nothing is selected. It can also lie past the store's end between a
// removal and the next Fill(), when the table still has its old rows.
std::optional<std::size_t> CalibrationTableDialog::ChosenRow() const {
  const int row = table_->currentRow();
  if (row < 0 || static_cast<std::size_t>(row) >= store_.Size())
    return std::nullopt;
  return static_cast<std::size_t>(row);
}

// ----- Measure Table -----

MeasureTableDialog::MeasureTableDialog(QWidget* parent, std::vector<TableRow> rows, QString folder)
    : QDialog(parent), rows_(std::move(rows)), folder_(std::move(folder)) {
  setWindowTitle(QStringLiteral("Measure Table"));
  QStringList titles;
  for (const QString& title : TableHeader())
    titles << title;
  auto* table = Table(titles, "items", this);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table->horizontalHeader()->setStretchLastSection(true);
  table->setRowCount(static_cast<int>(rows_.size()));
  // The cells are written in a fixed column order, which must stay in step with the titles from
  // TableHeader().
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const int row = static_cast<int>(i);
    const TableRow& r = rows_[i];
    SetCell(table, row, 0, QString::number(r.number));
    SetCell(table, row, 1, r.kind);
    SetCell(table, row, 2, r.quantity);
    SetCell(table, row, 3, r.value);
    SetCell(table, row, 4, r.unit);
  }
  auto* copy = Button(QStringLiteral("Copy"), "copy", this);
  auto* save = Button(QStringLiteral("Save CSV..."), "save", this);
  auto* close = Button(QStringLiteral("Close"), "close", this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(copy);
  buttons->addWidget(save);
  buttons->addStretch(1);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table);
  layout->addLayout(buttons);
  resize(560, 360);
  connect(copy, &QPushButton::clicked, this, [this] { Copy(); });
  connect(save, &QPushButton::clicked, this, [this] { SaveCsv(); });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

// Copying takes all rows, whatever is selected, and builds the text from rows_ rather than from
// the cells.
void MeasureTableDialog::Copy() const {
  QApplication::clipboard()->setText(TableText(rows_));
}

void MeasureTableDialog::SaveCsv() {
  const QString name = QStringLiteral("Measurements.csv");
  // With a folder the proposal is a full path in it; otherwise the save dialog decides where to
  // start.
  const QString proposed = folder_.isEmpty() ? name : QDir(folder_).filePath(name);
  const QString path = AskSaveFile(this, QStringLiteral("Save CSV"), proposed,
                                   QStringLiteral("CSV files"), QStringLiteral("*.csv"));
  if (path.isEmpty())
    return;
  // The old file stays whole until the new one is complete.
  QSaveFile file(path);
  // The steps stop at the first failure, so commit() replaces the target only after a complete
  // write. Without a commit the QSaveFile discards its temporary file when it goes out of scope.
  if (!file.open(QIODevice::WriteOnly) || file.write(TableCsv(rows_)) < 0 || !file.commit()) {
    ShowMessage(this, QStringLiteral("Cannot save %1: %2").arg(path, file.errorString()));
  }
}

// ----- Precision, Remark -----

PrecisionDialog::PrecisionDialog(QWidget* parent, int precision)
    : QDialog(parent), spin_(new QSpinBox(this)) {
  setWindowTitle(QStringLiteral("Precision"));
  spin_->setObjectName(QStringLiteral("precision"));
  // The spin box holds its value within this range, so a precision of 9 would open, and be
  // returned, as 6.
  spin_->setRange(0, 6);
  spin_->setValue(precision);
  auto* form = new QFormLayout(this);
  form->addRow(QStringLiteral("Decimals:"), spin_);
  form->addRow(OkCancel(this));
}

int PrecisionDialog::Precision() const {
  return spin_->value();
}

RemarkDialog::RemarkDialog(QWidget* parent) : QDialog(parent), text_(Edit("text", this)) {
  setWindowTitle(QStringLiteral("Remark"));
  auto* form = new QFormLayout(this);
  form->addRow(QStringLiteral("Text:"), text_);
  form->addRow(OkCancel(this));
}

// Returned as typed, without trimming; an empty remark is accepted as well.
QString RemarkDialog::Text() const {
  return text_->text();
}

}  // namespace measure
