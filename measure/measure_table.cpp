/*
 * Flattens measured items into rows of ready strings, then writes those rows as clipboard text or
 * as CSV. TableRows is the one step that sees items, calibration and precision. TableText and
 * TableCsv only join and escape its strings, so both show the same figures under the same titles.
 */
#include "measure/measure_table.h"

#include <QStringList>

namespace measure {
namespace {

QString OneLine(QString text) {
  text.replace(QLatin1Char('\t'), QLatin1Char(' '));
  text.replace(QLatin1Char('\r'), QLatin1Char(' '));
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return text;
}

QString Quoted(QString text) {
  // Quotes are doubled before the outer pair goes on, or that pair would be doubled too: 5" bar
  // becomes "5"" bar".
  text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + text + QLatin1Char('"');
}

}  // namespace

std::vector<TableRow> TableRows(std::span<const Item> items, const Calibration& calibration,
                                int precision) {
  std::vector<TableRow> rows;
  int number = 0;
  for (const Item& item : items) {
    // Counted per item, not per row: an item with two values fills two rows with the same number,
    // and one without values still uses its number up.
    ++number;
    for (const Value& value : ValuesOf(item)) {
      rows.push_back({number, KindName(item.kind), value.quantity,
                      FormatValue(item, value, calibration, precision),
                      UnitOf(value.dimension, calibration), value.dimension != Dimension::kText});
    }
  }
  return rows;
}

std::vector<QString> TableHeader() {
  return {QStringLiteral("No."), QStringLiteral("Kind"), QStringLiteral("Quantity"),
          QStringLiteral("Value"), QStringLiteral("Unit")};
}

QString TableText(std::span<const TableRow> rows) {
  QStringList header;
  for (const QString& title : TableHeader())
    header << title;
  QString text = header.join(QLatin1Char('\t')) + QLatin1Char('\n');
  for (const TableRow& row : rows) {
    text += QStringList{QString::number(row.number), row.kind, row.quantity, OneLine(row.value),
                        row.unit}
                .join(QLatin1Char('\t')) +
            QLatin1Char('\n');
  }
  return text;
}

QByteArray TableCsv(std::span<const TableRow> rows) {
  QStringList header;
  for (const QString& title : TableHeader())
    header << Quoted(title);
  QString csv = header.join(QLatin1Char(',')) + QStringLiteral("\r\n");
  for (const TableRow& row : rows) {
    // A numeric value goes in bare, so it relies on '.' decimals: a decimal comma would split the
    // field.
    csv += QStringList{QString::number(row.number), Quoted(row.kind), Quoted(row.quantity),
                       row.numeric ? row.value : Quoted(row.value), Quoted(row.unit)}
               .join(QLatin1Char(',')) +
           QStringLiteral("\r\n");
  }
  return csv.toUtf8();
}

}  // namespace measure
