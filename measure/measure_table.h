// The Measure Table: one row for each value of each item, in the active
// calibration and precision, and the two ways it leaves the program: text for
// the clipboard (tab-separated) and a CSV file.
#pragma once

#include <QByteArray>
#include <QString>
#include <span>
#include <vector>

#include "measure/measure_item.h"

namespace measure {

struct TableRow {
  int number = 0;  // the item's place on the overlay, from 1
  QString kind;
  QString quantity;
  QString value;  // the number as shown, or a remark's text
  QString unit;
  bool numeric = true;  // false for a remark's text
};

QVVMEASURE_EXPORT std::vector<TableRow> TableRows(std::span<const Item> items,
                                                  const Calibration& calibration, int precision);

// The column titles.
QVVMEASURE_EXPORT std::vector<QString> TableHeader();

// A title line and one line per row, fields between tabs, lines ending in
// '\n'; tabs and line breaks inside a text become spaces.
QVVMEASURE_EXPORT QString TableText(std::span<const TableRow> rows);

// UTF-8 CSV: a title line, then the rows; numbers as they are ('.' decimals),
// every text field in double quotes with its quotes doubled; lines end in
// CR LF.
QVVMEASURE_EXPORT QByteArray TableCsv(std::span<const TableRow> rows);

}  // namespace measure
