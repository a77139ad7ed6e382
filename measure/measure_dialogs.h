// The library's own dialogs: naming a calibration, the calibration and
// measurement tables, the precision and a remark's text. Each only presents
// and hands what the user did to the functions it was given; all run through
// the dialog hooks.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "measure/measure_table.h"

class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace measure {

class CalibrationStore;

// Through the hooks: a warning box, a modal run (kAccepted or 2), a save question.
inline constexpr int kAccepted = 1;
int ShowMessage(QWidget* parent, const QString& text);
int RunModal(QDialog& dialog);
QString AskSaveFile(QWidget* parent, const QString& title, const QString& file_name,
                    const QString& description, const QString& patterns);

// A length typed by the user: a finite number above 0, with '.' or the
// system's decimal sign.
std::optional<double> ParseLength(const QString& text);

// Name, length and unit of a new calibration for a line of known pixels.
// check gets name and length and returns what is wrong (empty when nothing):
// a refused accept shows it and keeps the dialog open.
class CalibrateDialog : public QDialog {
 public:
  using Check = std::function<QString(const QString& name, const QString& length)>;
  CalibrateDialog(QWidget* parent, double line_pixels, Check check);

  QString Name() const;
  QString LengthText() const;
  QString Unit() const;
  void accept() override;

 private:
  Check check_;
  QLineEdit* name_;
  QLineEdit* length_;
  QLineEdit* unit_;
};

// The program's calibrations with the active one marked: rename (to the text
// of the name field), delete (never "Pixel") and activate the chosen row.
class CalibrationTableDialog : public QDialog {
 public:
  struct Actions {
    std::function<std::size_t()> active;
    std::function<void(std::size_t)> activate;
    // Returns what is wrong with the name, empty when renamed.
    std::function<QString(std::size_t, const QString&)> rename;
    std::function<void(std::size_t)> remove;
  };
  CalibrationTableDialog(QWidget* parent, const CalibrationStore& store, Actions actions);

 private:
  void Fill();
  void UpdateButtons();
  std::optional<std::size_t> ChosenRow() const;

  const CalibrationStore& store_;
  Actions actions_;
  QTableWidget* table_;
  QLineEdit* name_;
  QPushButton* rename_;
  QPushButton* delete_;
  QPushButton* activate_;
};

// The values of every item, with Copy and Save CSV (which proposes a file in
// folder, when one is given).
class MeasureTableDialog : public QDialog {
 public:
  MeasureTableDialog(QWidget* parent, std::vector<TableRow> rows, QString folder = {});

 private:
  void Copy() const;
  void SaveCsv();

  std::vector<TableRow> rows_;
  QString folder_;
};

// How many decimals values show: 0 to 6.
class PrecisionDialog : public QDialog {
 public:
  PrecisionDialog(QWidget* parent, int precision);
  int Precision() const;

 private:
  QSpinBox* spin_;
};

// The text of a remark.
class RemarkDialog : public QDialog {
 public:
  explicit RemarkDialog(QWidget* parent);
  QString Text() const;

 private:
  QLineEdit* text_;
};

}  // namespace measure
